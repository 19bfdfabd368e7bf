/*
 * Tests for the language controller. It opens an XML language file, and a reader walks a window's
 * components, assigning each attribute to the property its name and path point at. The fixture
 * points the registry at client and server folders under a scratch directory and gives the client
 * interface code page 936, so WriteLng files land in the CHS folder that the controllers look in.
 * The tests cover path forms, excluded controls, how readers are chosen, opening and closing with
 * their events and errors, folder choice by code page, message lookup with its default, refusal of
 * names that leave the folder, and applying the files of a class chain in order.
 */
#include "language/LanguageController.h"

#include "controls/QzForm.h"
#include "platform/core/StringList.h"
#include "platform/gfx/Font.h"
#include "platform/variant/Variant.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/StdCtrlsEx.h"
#include "support/SupportFixture.h"

#include <functional>

namespace qz {

// A small window chain below the base window: the middle class has no language file of its own.
class TfrmLangBase : public TQzForm {
    QZ_CLASS(TfrmLangBase)
public:
    using TQzForm::TQzForm;
};

class TfrmLangChild : public TfrmLangBase {
    QZ_CLASS(TfrmLangChild)
public:
    using TfrmLangBase::TfrmLangBase;
};

// These record each class's parent, so the chain walk goes TfrmLangChild, TfrmLangBase, TQzForm;
// TfrmLangBase gets no file of its own in the tests.
QZ_CLASS_INFO(TfrmLangBase, TQzForm) {}
QZ_CLASS_INFO(TfrmLangChild, TfrmLangBase) {}

} // namespace qz

using namespace qz;

namespace {

// Prepended by WriteLng to every language body; the declared encoding matches the GB() bytes the
// bodies carry.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// A window with one control of each kind the paths address.
struct Window {
    Window() {
        form = CreateForm<TQzForm>(nullptr);
        lbl = Add<TLabel>("lbl");
        lbl->SetCaption("label");
        cbo = Add<TComboBox>("cbo");
        cbo->Items()->Add("a");
        cbo->Items()->Add("b");
        cbo->SetItemIndex(1);
        memo = Add<TMemo>("memo");
        lv = Add<TListView>("lv");
        lv->Columns()->Add();
        static_cast<TListColumn*>(lv->Columns()->Items(0))->SetCaption("col");
        lv->Items()->Add()->SetCaption("row0");
        lv->Items()->Add()->SetCaption("row1");
        tv = Add<TTreeView>("tv");
        TTreeNode* first = tv->Items()->Add(nullptr, "n0");
        tv->Items()->AddChild(first, "n0a");
        tv->Items()->Add(nullptr, "n1");
        bar = Add<TStatusBar>("bar");
        bar->Panels()->Add();
        bar->Panels()->Add();
        edt = Add<TEdit>("edt");
        edt->SetWidth(120);
    }
    ~Window() { form->Free(); }
    template <class T> T* Add(const char* name) {
        T* c = new T(form);
        c->SetName(name);
        // Only controls get the form as parent; other components are just owned by it.
        if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(form);
        return c;
    }

    TQzForm* form;
    TLabel* lbl;
    TComboBox* cbo;
    TMemo* memo;
    TListView* lv;
    TTreeView* tv;
    TStatusBar* bar;
    TEdit* edt;
};

class LanguageTest : public SupportFixture {
protected:
    LanguageTest() {
        // ClientPath and ServerPath lead to prod/ and srv/, and UICodePage 936 in the client
        // settings makes the client language folder prod/MultiLanguage/CHS/.
        SetRegistry("ClientPath=" + dir() + "prod/\nServerPath=" + dir() + "srv/\n");
        Write("prod/CorvaneC.ini", "[CodePage]\nUICodePage=936\n");
    }
    // A language file of the client installation's CHS folder.
    std::string WriteLng(const std::string& name, const std::string& body) {
        return Write("prod/MultiLanguage/CHS/" + name + ".Lng", kHead + body);
    }
    // Opens the file on a controller and applies it to the window.
    void Apply(TLanguageController& lc, const std::string& fileName, Window& w) {
        // The file name must be set before activation, which opens and parses the file; GetReader
        // throws while the controller is inactive.
        lc.SetFileName(fileName);
        lc.SetActive(true);
        lc.GetReader()->LoadComponent(w.form);
    }
};

std::vector<AnsiString> Lines(const TStrings* s) {
    std::vector<AnsiString> lines;
    for (int i = 0; i < s->Count(); ++i) lines.push_back(s->Get(i));
    return lines;
}

} // namespace

TEST_F(LanguageTest, AttributesAssignByPropertyPath) {
    struct Case {
        const char* what;
        std::string body;
        std::function<void(Window&)> check;
    } cases[] = {
        {"the document element is the window", "<frm Caption=\"" + GB("窗口") + "\"/>",
         [](Window& w) { EXPECT_EQ(w.form->Caption(), GB("窗口")); }},
        {"a plain property", "<frm><lbl Caption=\"" + GB("朱镕基") + "\"/></frm>",
         [](Window& w) { EXPECT_EQ(w.lbl->Caption(), GB("朱镕基")); }},
        {"a property of a property", "<frm><lbl Font.Name=\"Tahoma\" Font.Charset=\"134\"/></frm>",
         [](Window& w) {
             EXPECT_EQ(w.lbl->Font()->Name(), "Tahoma");
             EXPECT_EQ(w.lbl->Font()->Charset(), 134);
         }},
        {"only the first element of a name counts",
         "<frm><x><lbl Caption=\"1\"/></x><lbl Caption=\"2\"/></frm>",
         [](Window& w) { EXPECT_EQ(w.lbl->Caption(), "1"); }},
        {"a line past the end pads the list; the selection stays", "<frm><cbo Items_5=\"f\"/></frm>",
         [](Window& w) {
             // Items_5 on a two-line list pads it with empty lines up to index 5, giving six
             // lines, while ItemIndex stays 1.
             EXPECT_EQ(Lines(w.cbo->Items()), (std::vector<AnsiString>{"a", "b", "", "", "", "f"}));
             EXPECT_EQ(w.cbo->ItemIndex(), 1);
         }},
        {"a line number no list reaches is skipped", "<frm><cbo Items_900000000=\"f\" Items_0=\"z\"/></frm>",
         [](Window& w) { EXPECT_EQ(Lines(w.cbo->Items()), (std::vector<AnsiString>{"z", "b"})); }},
        {"a line replaced", "<frm><cbo Items_0=\"z\" Items_1=\"y\"/></frm>",
         [](Window& w) {
             // Replacing the selected line keeps ItemIndex 1, and the shown Text follows the new
             // line.
             EXPECT_EQ(Lines(w.cbo->Items()), (std::vector<AnsiString>{"z", "y"}));
             EXPECT_EQ(w.cbo->ItemIndex(), 1);
             EXPECT_EQ(w.cbo->Text(), "y");
         }},
        {"line 0 of an empty memo", "<frm><memo Lines_0=\"m\"/></frm>",
         [](Window& w) { EXPECT_EQ(Lines(w.memo->Lines()), (std::vector<AnsiString>{"m"})); }},
        {"a column of a list view", "<frm><lv Columns_0.Caption=\"c\"/></frm>",
         [](Window& w) { EXPECT_EQ(w.lv->Column(0)->Caption(), "c"); }},
        {"a column past the end changes nothing", "<frm><lv Columns_1.Caption=\"c\"/></frm>",
         [](Window& w) {
             // Columns_1 with only one column adds nothing and leaves the rows alone.
             EXPECT_EQ(w.lv->Columns()->Count(), 1);
             EXPECT_EQ(w.lv->Column(0)->Caption(), "col");
             EXPECT_EQ(w.lv->Items()->Item(0)->Caption(), "row0");
             EXPECT_EQ(w.lv->Items()->Item(1)->Caption(), "row1");
         }},
        {"a row of a list view", "<frm><lv Items_1.Caption=\"r\"/></frm>",
         [](Window& w) {
             EXPECT_EQ(w.lv->Items()->Item(0)->Caption(), "row0");
             EXPECT_EQ(w.lv->Items()->Item(1)->Caption(), "r");
         }},
        {"a tree node counted in tree order", "<frm><tv Items_2.Text=\"t\" Items_9.Text=\"u\"/></frm>",
         [](Window& w) {
             // Nodes are counted in tree order, n0=0, n0a=1, n1=2, so Items_2 renames n1, and
             // Items_9 is past the three nodes and skipped.
             EXPECT_EQ(w.tv->Items()->Item(0)->Text(), "n0");
             EXPECT_EQ(w.tv->Items()->Item(1)->Text(), "n0a");
             EXPECT_EQ(w.tv->Items()->Item(2)->Text(), "t");
         }},
        {"an item of a collection", "<frm><bar Panels.Items_1.Text=\"p\"/></frm>",
         [](Window& w) {
             // Panels.Items_1 goes through the Panels property, then to item 1 of that collection.
             EXPECT_EQ(w.bar->Panels()->Items(0)->Text(), "");
             EXPECT_EQ(w.bar->Panels()->Items(1)->Text(), "p");
         }},
        {"values that do not fit are skipped, the rest applied",
         "<frm><edt Width=\"wide\" Nothing.Name=\"x\" Hint_2=\"h\" Font.Nothing=\"x\" Text=\"ok\"/></frm>",
         [](Window& w) {
             // A non-numeric width, an unknown property, an index on a non-list and an unknown
             // subproperty are each skipped, and Text is still applied.
             EXPECT_EQ(w.edt->Width(), 120);
             EXPECT_EQ(w.edt->Hint(), "");
             EXPECT_EQ(w.edt->Text(), "ok");
         }},
    };
    // Each case gets a fresh window and controller; the same Case.Lng is rewritten for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        TLanguageController lc(nullptr);
        Apply(lc, WriteLng("Case", c.body), w);
        c.check(w);
    }
}

TEST_F(LanguageTest, ExcludedComponentsAreSkippedButWhatTheyOwnIsVisited) {
    Window w;
    auto* pnl = w.Add<TPanel>("pnlTop");
    pnl->SetCaption("top");
    auto* inner = new TLabel(pnl);
    inner->SetName("lblInner");
    std::string file = WriteLng("Excl", "<frm><pnlTop Caption=\"T\"><lblInner Caption=\"I\"/></pnlTop>"
                                        "<lbl Caption=\"L\"/><edt Text=\"E\"/></frm>");
    TLanguageController lc(nullptr);
    // Exclusion names match regardless of case and surrounding spaces, so " PNLTOP " excludes
    // pnlTop.
    lc.ExcludeControls()->Add(" PNLTOP ");
    lc.SetFileName(file);
    lc.SetActive(true);
    // A change after opening reaches the reader.
    lc.ExcludeControls()->Add("lbl");
    lc.GetReader()->LoadComponent(w.form);
    // The excluded panel keeps its caption, but lblInner, which it owns, is still visited and
    // takes "I".
    EXPECT_EQ(pnl->Caption(), "top");
    EXPECT_EQ(inner->Caption(), "I");
    EXPECT_EQ(w.lbl->Caption(), "label");
    EXPECT_EQ(w.edt->Text(), "E");
}

TEST_F(LanguageTest, ReadersPickAttributesByPositionOrName) {
    Window w;
    TXmlDocument doc;
    ASSERT_TRUE(doc.LoadXML("<lbl Caption=\"c\" Hint=\"h\" Tag=\"7\"/>"));
    auto reader = TReaderFactory::CreateReader(w.lbl, doc.DocumentElement());
    // A Boolean, position 5 (there are three attributes) and an unknown name each change nothing.
    reader->ReadAttribute(Variant(true));
    reader->ReadAttribute(Variant(5));
    reader->ReadAttribute(Variant("Nope"));
    EXPECT_EQ(w.lbl->Caption(), "label");
    // A number picks an attribute by zero-based position: 1 is Hint.
    reader->ReadAttribute(Variant(1));
    EXPECT_EQ(w.lbl->Hint(), "h");
    EXPECT_EQ(w.lbl->Caption(), "label");
    reader->ReadAttribute(Variant("Caption"));
    EXPECT_EQ(w.lbl->Caption(), "c");
    // Tag stays 0 because only the attributes asked for are applied.
    EXPECT_EQ(w.lbl->Tag(), 0);

    // The factory picks the reader class by the component's kind; an empty node is enough to see
    // which class comes back.
    EXPECT_NE(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateReader(w.cbo, {}).get()), nullptr);
    EXPECT_EQ(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateReader(w.lbl, {}).get()), nullptr);
}

TEST_F(LanguageTest, OpeningAndClosing) {
    std::vector<std::string> events;
    TLanguageController lc(nullptr);
    // Each event appends its name, so the asserts check the order in which the events fire.
    for (auto [event, name] : {std::pair{&lc.BeforeOpen, "BeforeOpen"},
                               {&lc.AfterOpen, "AfterOpen"},
                               {&lc.BeforeClose, "BeforeClose"},
                               {&lc.AfterClose, "AfterClose"}})
        *event = [&events, name = std::string(name)](TObject*) { events.push_back(name); };

    EXPECT_FALSE(lc.Active());
    try {
        lc.GetReader();
        ADD_FAILURE();
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "No active LanguageController!");
    }
    try {
        // With no file name, BeforeOpen fires before the failure and AfterOpen never does.
        lc.SetActive(true);
        ADD_FAILURE();
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "Cannot Find File !");
    }
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen"}));

    struct Bad {
        const char* what;
        std::string bytes;
    } bad[] = {{"not well-formed", "<a><b></a>"}, {"empty", ""}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        TXmlDocument parser;
        lc.SetFileName(Write("bad.Lng", b.bytes));
        // The parser fails on the same bytes, and the controller's error carries the parser's
        // reason while the controller stays inactive.
        EXPECT_FALSE(parser.Load(lc.FileName()));
        try {
            lc.SetActive(true);
            ADD_FAILURE();
        } catch (const LanguageControllerError& e) {
            EXPECT_EQ(e.Message(), parser.ParseError().Reason);
        }
        EXPECT_FALSE(lc.Active());
        // Cleared so the next bad file starts from an inactive controller with no name.
        lc.SetFileName("");
    }
    EXPECT_THROW((lc.SetFileName(dir() + "missing.Lng"), lc.SetActive(true)), LanguageControllerError);

    events.clear();
    std::string good = WriteLng("Good", "<frm/>");
    lc.SetFileName(good);
    lc.SetActive(true);
    EXPECT_TRUE(lc.Active());
    EXPECT_NE(lc.GetReader(), nullptr);
    // Activating again or setting the same name again neither reopens nor closes, so each event
    // fires once.
    lc.SetActive(true);
    lc.SetFileName(good);
    EXPECT_TRUE(lc.Active());
    // A different name closes the open file, firing BeforeClose and AfterClose, and leaves the
    // controller inactive.
    lc.SetFileName(WriteLng("Other", "<frm/>"));
    EXPECT_FALSE(lc.Active());
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));

    // Read from a stored form, Active waits for the end of loading.
    TLanguageController stored(nullptr);
    // While loading, SetActive(true) is held back until Loaded runs.
    stored.BeginLoading();
    stored.SetFileName(good);
    stored.SetActive(true);
    EXPECT_FALSE(stored.Active());
    static_cast<TComponent&>(stored).Loaded();
    EXPECT_TRUE(stored.Active());
}

TEST_F(LanguageTest, LanguageFolderByCodePage) {
    // GetLangFolder returns a folder only if it exists, so each one gets a file.
    for (const char* code : {"CHS", "CHT", "ENG"}) {
        Write(std::string("prod/MultiLanguage/") + code + "/x", "");
        Write(std::string("srv/MultiLanguage/") + code + "/x", "");
    }
    struct Case {
        const char* codePage;
        TDesignType designType;
        std::string folder;
    } cases[] = {
        {"936", dtClient, "prod/MultiLanguage/CHS/"},
        {"950", dtClient, "prod/MultiLanguage/CHT/"},
        {"437", dtClient, "prod/MultiLanguage/ENG/"},
        {"1252", dtClient, ""},
        {"", dtClient, ""},
        {"950", dtServer, "srv/MultiLanguage/CHT/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The client reads CorvaneC.ini under prod, the server CorvaneS.ini under srv; the last
        // case leaves the server at 950.
        const char* ini = c.designType == dtClient ? "prod/CorvaneC.ini" : "srv/CorvaneS.ini";
        Write(ini, std::string("[CodePage]\nUICodePage=") + c.codePage + "\n");
        EXPECT_EQ(GetLangFolder(c.designType), c.folder.empty() ? "" : dir() + c.folder);
    }
    // A code page of the table whose folder is missing.
    Write("prod/CorvaneC.ini", "[CodePage]\nUICodePage=936\n");
    // The folder is gone, so 936 now gives an empty folder.
    std::filesystem::remove_all(dir() + "prod/MultiLanguage/CHS");
    EXPECT_EQ(GetLangFolder(dtClient), "");

    TQzLangController lc(nullptr);
    EXPECT_EQ(lc.DesignType(), dtClient);
    lc.SetLangPackageName("TfrmBaseGene");
    // With no client folder the name is the package name plus ".Lng" alone.
    EXPECT_EQ(lc.FileName(), "TfrmBaseGene.Lng");
    lc.SetDesignType(dtServer);
    lc.SetLangPackageName("TfrmNotify");
    // The server settings still say 950, so the name lands in srv's CHT folder.
    EXPECT_EQ(lc.FileName(), dir() + "srv/MultiLanguage/CHT/TfrmNotify.Lng");
}

TEST_F(LanguageTest, MessagesFallBackToTheirDefault) {
    // sOption sits below Messages, sNoMsg has no Msg attribute and sEmpty has an empty one.
    WriteLng("TfrmBaseGene", "<TfrmBaseGene><Messages><sOption Msg=\"" + GB("选项镕") +
                                 "\"/></Messages><sNoMsg Text=\"x\"/><sEmpty Msg=\"\"/></TfrmBaseGene>");
    WriteLng("Broken", "<TfrmBroken><sOption Msg=\"x\"></TfrmBroken>");
    struct Case {
        const char* name;
        const char* key;
        AnsiString expected;
    } cases[] = {
        {"TfrmBaseGene", "sOption", GB("选项镕")}, {"TfrmBaseGene", "sEmpty", ""},
        {"TfrmBaseGene", "sNoMsg", "default"},     {"TfrmBaseGene", "sMissing", "default"},
        {"TfrmBaseGene", "s Option", "default"},   {"TfrmBaseGene", "", "default"},
        {"TfrmBaseGene", "*", "default"},          {"TfrmBaseGene", "sNoMsg|//sOption", "default"},
        {"TfrmMissing", "sOption", "default"},     {"Broken", "sOption", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.key);
        // An empty Msg returns empty rather than the default; a missing key or attribute, odd
        // keys, a missing file or a broken file return the default.
        EXPECT_EQ(GetLangMessage(dtClient, c.name, c.key, "default"), c.expected);
    }
    // ReadLangMessage takes a full path and finds the nested key.
    EXPECT_EQ(ReadLangMessage(dir() + "prod/MultiLanguage/CHS/TfrmBaseGene.Lng", "sOption", "d"),
              GB("选项镕"));
}

TEST_F(LanguageTest, NamesThatWouldLeaveTheLanguageFolderAreRefused) {
    WriteLng("TfrmBaseGene", "<TfrmBaseGene><sOption Msg=\"inside\"/></TfrmBaseGene>");
    WriteLng("sub/TfrmSub", "<TfrmSub><sOption Msg=\"below\"/></TfrmSub>");
    Write("prod/MultiLanguage/Outside.Lng", std::string(kHead) + "<Outside><sOption Msg=\"outside\"/></Outside>");
    EXPECT_EQ(GetLangMessage(dtClient, "TfrmBaseGene", "sOption", "default"), "inside");
    // Separators, parent references and absolute names are refused even where the file exists
    // (sub/TfrmSub): no file name, the default message, and activation throws.
    for (const char* name : {"../Outside", "..\\Outside", "sub/TfrmSub", "sub\\TfrmSub", "..", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LangFileName(dtClient, name), "");
        EXPECT_EQ(GetLangMessage(dtClient, name, "sOption", "default"), "default");
        TQzLangController lc(nullptr);
        lc.SetLangPackageName(name);
        EXPECT_EQ(lc.FileName(), "");
        EXPECT_THROW(lc.SetActive(true), LanguageControllerError);
    }
    // A name with an embedded NUL is refused rather than read up to the NUL.
    EXPECT_EQ(LangFileName(dtClient, AnsiString("TfrmBaseGene\0/x", 16)), "");
}

TEST_F(LanguageTest, WindowAppliesTheFilesOfItsClassChainFromTheBase) {
    WriteLng("TQzForm", "<QzForm Caption=\"base\"><lbl Caption=\"base\" Hint=\"base\"/></QzForm>");
    WriteLng("TfrmLangChild", "<frmChild><lbl Caption=\"child\"/></frmChild>");
    TfrmLangChild* form = CreateForm<TfrmLangChild>(nullptr);
    auto* lbl = new TLabel(form);
    lbl->SetName("lbl");
    std::vector<std::string> seen;
    // Records the controller's current package, the component's name and the node's name for each
    // component applied.
    form->LangController->BeforeLoadComponent = [&](TComponent* c, const IXMLDOMNode& node) {
        seen.push_back(form->LangController->LangPackageName() + ":" + c->Name() + "=" + node.NodeName());
    };
    // Showing applies TQzForm's file and then TfrmLangChild's; in the first file the window
    // matches both the root and its own name.
    form->FormShow(form);
    // The window, named after the base class's design, is also found by its name in the first file.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"TQzForm:QzForm=QzForm", "TQzForm:QzForm=QzForm", "TQzForm:lbl=lbl",
                                        "TfrmLangChild:QzForm=frmChild", "TfrmLangChild:lbl=lbl"}));
    // Later files override earlier ones attribute by attribute: lbl takes the child caption but
    // keeps the base hint, and the form keeps "base" since frmChild sets no caption.
    EXPECT_EQ(form->Caption(), "base");
    EXPECT_EQ(lbl->Caption(), "child");
    EXPECT_EQ(lbl->Hint(), "base");
    EXPECT_TRUE(form->LangController->Active());

    // The derived chain leaves out the base window's file.
    seen.clear();
    // The derived chain leaves out TQzForm, so only the child file's two matches are seen.
    form->LoadDerivedLanguage(form, true);
    EXPECT_EQ(seen, (std::vector<std::string>{"TfrmLangChild:QzForm=frmChild", "TfrmLangChild:lbl=lbl"}));

    AnsiString text;
    WriteLng("TfrmLangChild", "<frmChild><sHello Msg=\"hi\"/></frmChild>");
    // The rewritten file is read again, giving "hi" for a key it has and the default "x" for one
    // it lacks.
    form->GetLangText("TfrmLangChild", "sHello", text, false, "x");
    EXPECT_EQ(text, "hi");
    form->GetLangText("TfrmLangChild", "sOther", text, false, "x");
    EXPECT_EQ(text, "x");
    form->Free();
}
