// Outside text of the support and language layers; the first byte picks the parser:
//   0 XML texts: prepared and loaded, children found or added by a name (the first line), attributes;
//   1 language files: a document applied to a form with components by name and property path.
// Errors of the XML layer are its exceptions; anything else aborts.
#include "language/LanguageController.h"
#include "platform/core/Exceptions.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/FormReader.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "platform/xml/XmlDom.h"
#include "support/QzXML.h"

#include <cstdint>
#include <cstdlib>

using namespace qz;

namespace {

void Xml(const AnsiString& input) {
    size_t newline = input.find('\n');
    AnsiString name = input.substr(0, newline);
    AnsiString text = newline == AnsiString::npos ? input : input.substr(newline + 1);
    PrepareXMLText(text);
    try {
        IXMLDOMDocument doc = LoadXMLDoc(text);
        IXMLDOMNode root = doc.DocumentElement();
        if (!root) return;
        IXMLDOMNode child = FindOrAddChild(root, name, true);
        if (child) {
            SetAttr(child, "Name", name);
            GetAttr(child, "Name");
        }
        GetAttr(root, name);
    } catch (const Exception&) {
    }
}

void Language(const AnsiString& text) {
    IXMLDOMDocument doc = XMLDocFromText(text);
    if (!doc.DocumentElement()) return;
    TForm* form = new TForm(nullptr);
    form->SetName("frmFuzz");
    auto* button = new TButton(form);
    button->SetName("btnOk");
    button->SetParent(form);
    auto* combo = new TComboBox(form);
    combo->SetName("cboKind");
    combo->SetParent(form);
    auto* list = new TListView(form);
    list->SetName("lvPlans");
    list->SetParent(form);
    list->Columns()->Add();
    try {
        TLangReader reader(doc);
        reader.LoadComponent(form);
    } catch (const Exception&) {
    }
    form->Free();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QZ_DISPLAY", "headless", 1);
    RegisterVclClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const AnsiString input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        Xml(input);
    else
        Language(input);
    return 0;
}
