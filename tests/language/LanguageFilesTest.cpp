// The language files of the demo installation on the real windows: every window and dialog of the
// module shown in simplified Chinese, traditional Chinese (interface code page 950, converted) and
// English (437). Every caption fits its control as the painting measures it, no Chinese is left in the
// English windows, the traditional windows show BIG5, and each page looks as its reference picture.
#include "controls/BtChkBox.h"
#include "controls/ExtPage.h"
#include "controls/PropUtils.h"
#include "controls/QzRadioButton.h"
#include "controls/SelectPnl.h"
#include "framework/GeneConditionCF.h"
#include "framework/PortalUser.h"
#include "framework/QzNotify.h"
#include "framework/RequestWindowFixture.h"
#include "framework/RunningWinCF.h"
#include "language/LanguageController.h"
#include "platform/core/CodePages.h"
#include "platform/core/StringList.h"
#include "platform/display/Screenshot.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/CairoImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/AlignGrid.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StdCtrlsEx.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace qz::test {
namespace {

struct Language {
    const char* Code;       // folder below MultiLanguage
    const char* UICodePage; // client settings
};
const Language kLanguages[] = {{"CHS", "936"}, {"CHT", "950"}, {"ENG", "437"}};

// Texts of the English windows that stay as they are ("component.property"): none so far.
const std::set<std::string> kKeptInEnglish = {};

std::string Utf8(const AnsiString& text, int codePage) {
    return AnsiToUtf8(text, codePage);
}

// The code page the painting decodes a control's text with.
int CodePageOfFont(const TFont& font) {
    switch (font.Charset()) {
    case 134: return 936;
    case 136: return 950;
    default: return SystemCodePage();
    }
}

// One text a control shows: where it is, what it says, and the room it has (-1: not measured).
struct Shown {
    TControl* Control;
    std::string Where;
    AnsiString Text;
    int Room;
};

AnsiString StripAmp(const AnsiString& s) {
    AnsiString out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

TStrings* ListOf(TComponent* c, const char* name) {
    if (!HasPublishedProperty(c, name)) return nullptr;
    return dynamic_cast<TStrings*>(GetObjectProperty(c, name));
}

// Every text of the component, with the room the painting gives it.
void TextsOf(TComponent* c, const std::string& form, std::vector<Shown>& out) {
    auto* control = dynamic_cast<TControl*>(c);
    const std::string name = c->Name();
    auto add = [&](const std::string& where, const AnsiString& text, int room) {
        if (!text.empty()) out.push_back({control, form + name + "." + where, text, room});
    };
    if (HasPublishedProperty(c, "Caption")) {
        int room = -1;
        if (auto* label = dynamic_cast<TLabel*>(c)) {
            // An auto-sized label takes its text's width: its room is what its parent has right of it.
            room = label->AutoSize() ? (label->Parent() ? label->Parent()->ClientWidth() - label->Left() : -1)
                                     : label->Width();
        } else if (auto* box = dynamic_cast<TBitCheckBox*>(c)) {
            const TBitmap* g = box->UncheckedGlyph();
            room = box->Width() - (g ? g->Width() / std::max(1, box->UncheckedNumGlyphs()) : 0) - 4;
        } else if (auto* radio = dynamic_cast<TQzRadioButton*>(c)) {
            room = radio->Width() - TQzRadioButton::CaptionOffset(radio->Font()->Size());
        } else if (dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c)) {
            room = control->Width() - 13 - 4; // the mark and its gap
        } else if (auto* b = dynamic_cast<TBitBtn*>(c)) {
            const TBitmap* g = b->Glyph();
            int gw = g && !g->Empty() ? g->Width() / std::max(1, b->NumGlyphs()) + 4 : 0;
            room = b->Width() - 4 - gw;
        } else if (dynamic_cast<TButton*>(c)) {
            room = control->Width() - 4;
        } else if (dynamic_cast<TGroupBox*>(c)) {
            room = control->Width() - 8 - 2;
        }
        add("Caption", GetStrPropByName(c, "Caption"), room);
    }
    for (const char* p : {"Hint", "HintWord"})
        if (HasPublishedProperty(c, p)) add(p, GetStrPropByName(c, p), -1);
    for (const char* p : {"Items", "Lines", "ChildHints", "BeginWords", "FinalWords"})
        if (TStrings* list = ListOf(c, p))
            for (int i = 0; i < list->Count(); ++i) {
                int room = -1;
                if (auto* combo = dynamic_cast<TComboBox*>(c); combo && std::string(p) == "Items")
                    room = combo->Width() - 17 - 6; // the button and the field's margins
                add(std::string(p) + "_" + std::to_string(i), list->Get(i), room);
            }
    if (auto* grid = dynamic_cast<TStringGrid*>(c))
        for (int col = 0; col < grid->ColCount(); ++col)
            add("Cells" + std::to_string(col) + "0", grid->Cells(col, 0), grid->ColWidths(col) - 4);
    if (auto* lv = dynamic_cast<TListView*>(c))
        for (int i = 0; i < lv->Columns()->Count(); ++i)
            add("Columns_" + std::to_string(i),
                static_cast<TListColumn*>(lv->Columns()->Items(i))->Caption(), -1);
}

void Walk(TComponent* c, std::vector<Shown>& out, const std::string& form = "") {
    const std::string prefix = form.empty() ? std::string(c->ClassInfo()->ClassName()) + ":" : form;
    TextsOf(c, prefix, out);
    for (int i = 0; i < c->ComponentCount(); ++i) Walk(c->Components(i), out, prefix);
}

class LanguageWindows : public RequestWindowTest {
protected:
    void SetUp() override {
        RequestWindowTest::SetUp();
        std::filesystem::create_directory_symlink(QZ_SOURCE_DIR "/demo/client/MultiLanguage",
                                                  installation.Dir() + "/client/MultiLanguage");
    }
    void TearDown() override {
        Close();
        RequestWindowTest::TearDown();
    }

    // Every window of the module in the language, shown.
    void Open(const Language& language) {
        Close();
        installation.WriteClientSettings(std::string("[CodePage]\nUICodePage=") + language.UICodePage +
                                         "\nDBCodePage=936\n[Server Information]\nComputerName=127.0.0.1\n");
        main = NewWindow();
        ASSERT_TRUE(main->InitFromHost(HostParams(5)));
        main->Show();
        plan = CreateForm<TfrmGeneCondition>(nullptr);
        plan->Prepare(main, "", 0);
        plan->Show();
        notify = CreateForm<TfrmNotify>(nullptr);
        notify->FJobWindow = main;
        notify->SetupMode();
        notify->LoadRecipients("");
        notify->Show();
        portal = CreateForm<TfrmPortalUser>(nullptr);
        portal->Show();
        running = CreateForm<TfrmRunningWinC>(nullptr);
        running->Show();
    }
    void Close() {
        for (TForm** f : {(TForm**)&plan, (TForm**)&notify, (TForm**)&portal, (TForm**)&running})
            if (*f) (*f)->Free(), *f = nullptr;
        if (main) Forget(main), main->Free(), main = nullptr;
    }

    std::vector<std::pair<std::string, TForm*>> Dialogs() const {
        return {{"plan", plan}, {"recipients", notify}, {"portal", portal}, {"running", running}};
    }
    std::vector<Shown> AllTexts() const {
        std::vector<Shown> texts;
        Walk(main, texts);
        for (auto& [name, form] : Dialogs()) Walk(form, texts);
        return texts;
    }
    // The main window at a page: the basic options, the system page, the period page.
    void ShowPage(const std::string& page) {
        if (page == "period") {
            if (!main->tsPeriodOption->TabVisible()) main->btnPeriod->Click();
            main->pgOption->SetActivePage(main->tsPeriodOption);
        } else {
            main->pgOption->SetActivePage(page == "system" ? main->tsOption2 : main->tsOption1);
        }
    }

    TfrmRovan* main = nullptr;
    TfrmGeneCondition* plan = nullptr;
    TfrmNotify* notify = nullptr;
    TfrmPortalUser* portal = nullptr;
    TfrmRunningWinC* running = nullptr;
};

// Measured as the painting measures: the control's font, the mark, glyph and margins taken off. Where the
// Chinese design itself is tight the other languages may take as much as it does, no more.
TEST_F(LanguageWindows, EveryCaptionFitsItsControl) {
    std::map<std::string, int> designed;
    TBitmap measure(8, 8);
    for (const Language& language : kLanguages) {
        Open(language);
        const bool design = std::string(language.Code) == "CHS";
        for (const std::string page : {"basic", "system", "period"}) {
            ShowPage(page);
            for (const Shown& s : AllTexts()) {
                if (s.Room < 0 || !s.Control) continue;
                measure.Canvas().SetFont(*s.Control->Font());
                const int width = measure.Canvas().TextExtent(StripAmp(s.Text)).cx;
                if (design) {
                    designed[s.Where] = std::max(designed[s.Where], width);
                    continue;
                }
                EXPECT_LE(width, std::max(s.Room, designed[s.Where]))
                    << language.Code << " " << page << ": " << s.Where << " \""
                    << Utf8(s.Text, CodePageOfFont(*s.Control->Font())) << "\" room " << s.Room;
            }
        }
        // The tabs of the page control stay within it, and each caption fits its tab in bold, as the
        // active tab draws it within its inflated rectangle.
        const int tabs = main->pgOption->TabCount();
        ASSERT_GT(tabs, 0);
        for (int t = 0; t < tabs; ++t) {
            TFont bold;
            bold.Assign(*main->pgOption->Font());
            bold.SetStyle(TFontStyles{fsBold});
            measure.Canvas().SetFont(bold);
            const AnsiString caption = StripAmp(main->pgOption->Pages(t)->Caption());
            const std::string where = "tab" + std::to_string(t);
            const int width = measure.Canvas().TextExtent(caption).cx;
            const int room = main->pgOption->TabRect(t).Width() - 4;
            if (design) designed[where] = width > room ? width : 0; // only a tight design widens the room
            else EXPECT_LE(width, std::max(room, designed[where])) << language.Code << " " << where << " room " << room;
        }
        EXPECT_LE(main->pgOption->TabRect(tabs - 1).Right, main->pgOption->Width()) << language.Code;
    }
}

// The English windows, their messages included, keep no Chinese text.
TEST_F(LanguageWindows, NothingIsLeftUntranslatedInEnglish) {
    Open(kLanguages[2]);
    ShowPage("period");
    for (const Shown& s : AllTexts()) {
        if (kKeptInEnglish.count(s.Where.substr(s.Where.find(':') + 1))) continue;
        const bool ascii = std::all_of(s.Text.begin(), s.Text.end(), [](char c) { return (c & 0x80) == 0; });
        EXPECT_TRUE(ascii) << s.Where << " \"" << Utf8(s.Text, 936) << "\"";
    }
    // Every text the code builds has its English.
    std::ifstream table(QZ_SOURCE_DIR "/scripts/lang/messages.tsv");
    std::string line;
    int keys = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        const std::string section = line.substr(0, a), key = line.substr(a + 1, b - a - 1);
        const AnsiString text = GetLangMessage(dtClient, section, key, "-missing-");
        EXPECT_NE(text, "-missing-") << section << "." << key;
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
            << section << "." << key;
        ++keys;
    }
    EXPECT_GT(keys, 0);
}

// The traditional interface on a GB system: the converted windows show BIG5 in BIG5 fonts, the others
// the traditional texts in GB; either way the words are the traditional ones.
TEST_F(LanguageWindows, TraditionalWindowsShowTheTraditionalTexts) {
    struct Case {
        TControl* Control;
        const char* Text; // UTF-8
        int CodePage;     // the bytes the control holds
    };
    Open(kLanguages[1]);
    ShowPage("system");
    AnsiString message;
    main->GetLangText("TfrmBaseGene", "sProjNameExist", message, true, GB("此方案名称已经存在！"));
    const Case cases[] = {
        {main->gb01, "選擇類型", 950},
        {main->btnQuery, "直接查詢", 950},
        {main->chkNotify, "完成後通知", 950},
        {plan->gbDateFields, "日期字段", 950},
        {notify, "被通知人", 936},
        {running->Label1, "報表開啟中，請稍候...", 936},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(c.Control->Caption(), c.CodePage), c.Text) << c.Control->Name();
        EXPECT_EQ(CodePageOfFont(*c.Control->Font()), c.CodePage) << c.Control->Name();
    }
    EXPECT_EQ(Utf8(notify->grReceive->Cells(2, 0), 936), "手機號碼");
    EXPECT_EQ(Utf8(portal->grUser->Cells(0, 0), 936), "用戶編號");
    // A message for a converted window comes in BIG5 as its fonts expect.
    EXPECT_EQ(Utf8(message, 950), "此方案名稱已經存在！");
    // Text of the GB database is converted once for the BIG5 window.
    EXPECT_EQ(Utf8(main->ConvertServerData(Variant(GB("本报表仅供公司内部使用"))).AsString(), 950),
              "本報表僅供公司內部使用");
    // Every text decodes in the code page of its font.
    for (const Shown& s : AllTexts()) {
        if (!s.Control) continue;
        AnsiString out;
        EXPECT_TRUE(TryConvertCodePage(s.Text, CodePageOfFont(*s.Control->Font()), 65001, out)) << s.Where;
    }
}

// ---- reference pictures

// Pixels that differ by more than a little in any channel (anti-aliasing moves a few by a few levels).
int DifferingPixels(const TBitmap& a, const TBitmap& b, TBitmap& diff) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    diff.SetSize(a.Width(), a.Height());
    int count = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const TColor p = a.Pixel(x, y), q = b.Pixel(x, y);
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            const bool differs = worst > 48;
            count += differs;
            diff.SetPixel(x, y, differs ? TColor(0x0000FF) : TColor((p & 0xFEFEFE) >> 1 | 0x808080));
        }
    return count;
}

TEST_F(LanguageWindows, PicturesMatchTheReferences) {
    const bool refresh = getenv("QZ_GOLDEN_REFRESH") != nullptr;
    const std::string golden = QZ_SOURCE_DIR "/tests/golden/";
    const std::string out = QZ_BINARY_DIR "/golden/";
    std::filesystem::create_directories(out);
    for (const Language& language : kLanguages) {
    Open(language);
    std::vector<std::pair<std::string, TForm*>> shots;
    for (const char* page : {"basic", "system", "period"}) shots.push_back({std::string("main-") + page, main});
    for (auto& d : Dialogs()) shots.push_back(d);
    for (auto& [name, form] : shots) {
        if (form == main) ShowPage(name.substr(5));
        const std::string file = std::string(language.Code) + "-" + name + ".png";
        TBitmap actual;
        RenderFormImage(*form, actual);
        if (refresh) {
            SaveBitmapToPng(actual, golden + file);
            continue;
        }
        TBitmap expected, diff;
        if (!std::filesystem::exists(golden + file)) {
            SaveBitmapToPng(actual, out + file);
            ADD_FAILURE() << "no reference " << golden + file << "; the picture is " << out + file;
            continue;
        }
        LoadBitmapFromPng(expected, golden + file);
        const int differing = DifferingPixels(expected, actual, diff);
        // A few pixels may move with the font engine; a changed text moves hundreds.
        if (differing < 0 || differing > 40) {
            SaveBitmapToPng(actual, out + file);
            if (differing > 0) SaveBitmapToPng(diff, out + "diff-" + file);
            ADD_FAILURE() << file << ": " << (differing < 0 ? "size differs" : std::to_string(differing) + " pixels differ")
                          << "; actual " << out + file << (differing > 0 ? ", difference " + out + "diff-" + file : "");
        }
    }
    }
}

} // namespace
} // namespace qz::test
