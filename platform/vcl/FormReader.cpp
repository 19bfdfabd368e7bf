/*
 * Turns the text form of a component resource into a tree of parsed nodes and then applies that
 * tree to a live root component. Parser scans the text with one cursor and builds Node, Prop and
 * Value records, throwing EReadError with the current line on any syntax error. Reader walks the
 * nodes: it creates or finds child components, sets properties through run-time type information,
 * and holds object references until Finish. InitInheritedComponent and ReadComponentResText
 * bracket this with BeginLoading, EndReading and Loaded calls, and class texts come either from a
 * metaclass or from the upper-cased registry in Resources.
 */
#include "platform/vcl/FormReader.h"
#include "platform/core/CodePages.h"
#include "platform/core/StringList.h"
#include "platform/core/Strings.h"
#include <cctype>
#include <map>

namespace qz {

namespace {

// ---- parsed form ----

struct Prop;

// One parsed property value; kind says which of the following members holds the data, and the
// others stay empty.
struct Value {
    // Numbers written with a dot or exponent become kFloat, while other digits and every $ hex
    // literal become kInt.
    enum Kind { kInt, kFloat, kString, kIdent, kSet, kList, kBinary, kCollection } kind = kInt;
    long long i = 0;
    double f = 0;
    AnsiString s;                         // string, identifier
    std::vector<AnsiString> names;        // set
    std::vector<Value> list;              // list
    std::vector<Byte> bytes;              // binary
    // Each element is one item of an item list, holding that item's own properties in text order.
    std::vector<std::vector<Prop>> items; // collection
};

struct Prop {
    AnsiString name;
    Value value;
    // Line of the property name, counting from 1.
    int line = 0;
};

// One object, inherited or inline block; inherited is true for the last two, which name a
// component that already exists under the root.
struct Node {
    bool inherited = false;
    AnsiString name, className;
    std::vector<Prop> props;
    std::vector<Node> children;
    int line = 0;
};

// Recursive-descent parser over a text that it only references, so the text must outlive the
// parser; p_ is the single read cursor shared by every method.
class Parser {
public:
    explicit Parser(const AnsiString& text) : t_(text) {}

    Node ParseRoot() {
        Skip();
        Node n = ParseObject();
        Skip();
        // Only one top-level object is accepted; anything but blanks or comments after its end is
        // an error.
        if (p_ < t_.size()) Fail("Unexpected text after the last end");
        return n;
    }

private:
    [[noreturn]] void Fail(const AnsiString& what) const {
        throw EReadError("Form resource, line " + IntToStr(Line()) + ": " + what);
    }
    // Counts newlines before the cursor on every call, so each object and property rescans the
    // text from its start.
    int Line() const {
        int line = 1;
        for (size_t i = 0; i < p_ && i < t_.size(); ++i)
            if (t_[i] == '\n') ++line;
        return line;
    }
    // Skips control characters, spaces and // comments up to the end of the line; every token
    // reader calls it first, so callers need not.
    void Skip() {
        while (p_ < t_.size()) {
            unsigned char c = t_[p_];
            if (c <= ' ')
                ++p_;
            else if (c == '/' && p_ + 1 < t_.size() && t_[p_ + 1] == '/') {
                while (p_ < t_.size() && t_[p_] != '\n') ++p_;
            } else
                break;
        }
    }
    bool Peek(char c) {
        Skip();
        return p_ < t_.size() && t_[p_] == c;
    }
    void Expect(char c) {
        if (!Peek(c)) Fail(AnsiString("'") + c + "' expected");
        ++p_;
    }
    AnsiString Ident() {
        Skip();
        size_t start = p_;
        while (p_ < t_.size() &&
               (std::isalnum(static_cast<unsigned char>(t_[p_])) || t_[p_] == '_' || t_[p_] == '.'))
            ++p_;
        if (start == p_) Fail("Identifier expected");
        return t_.substr(start, p_ - start);
    }
    // Matches a keyword without consuming it, ignoring case and requiring a word boundary after
    // it, so "objects" does not match "object"; callers then advance p_ by the keyword length
    // themselves.
    bool IsWord(const char* w) {
        Skip();
        size_t n = std::strlen(w);
        if (t_.compare(p_, n, w) != 0 && !SameText(t_.substr(p_, n), w)) return false;
        return p_ + n >= t_.size() ||
               !(std::isalnum(static_cast<unsigned char>(t_[p_ + n])) || t_[p_ + n] == '_');
    }

    // Objects within objects and lists within lists; deeper text is refused rather than overflowing
    // the stack.
    static constexpr int kMaxDepth = 100;
    // Scope guard for depth_; the check comes before the increment, so when Fail throws from the
    // constructor, the destructor never runs and the count stays balanced.
    struct Nested {
        Parser& parser;
        explicit Nested(Parser& p) : parser(p) {
            if (parser.depth_ >= kMaxDepth) parser.Fail("Nested too deeply");
            ++parser.depth_;
        }
        ~Nested() { --parser.depth_; }
    };

    // For "object Form1: TForm1", name is Form1 and className is TForm1; for "object TPanel",
    // className is TPanel and name is empty.
    Node ParseObject() {
        Nested nested(*this);
        Node n;
        n.line = Line();
        if (IsWord("object"))
            p_ += 6;
        else if (IsWord("inherited")) {
            p_ += 9;
            n.inherited = true;
        } else if (IsWord("inline")) {
            p_ += 6;
            n.inherited = true;
        } else
            Fail("object expected");
        n.name = Ident();
        if (Peek(':')) {
            ++p_;
            n.className = Ident();
        } else {
            n.className = n.name;
            n.name.clear();
        }
        for (;;) {
            Skip();
            if (p_ >= t_.size()) Fail("end expected");
            if (IsWord("end")) {
                p_ += 3;
                return n;
            }
            // Nested objects and properties may be mixed in any order until end; only these three
            // keywords start a child.
            if (IsWord("object") || IsWord("inherited") || IsWord("inline")) {
                n.children.push_back(ParseObject());
                continue;
            }
            n.props.push_back(ParseProp());
        }
    }

    Prop ParseProp() {
        Prop pr;
        pr.line = Line();
        pr.name = Ident();
        Expect('=');
        pr.value = ParseValue();
        return pr;
    }

    // The first character after blanks picks the value kind: quote or # string, [ set, ( list, {
    // binary, < item list, sign, $ or digit number, otherwise an identifier such as True or clRed.
    Value ParseValue() {
        Skip();
        if (p_ >= t_.size()) Fail("Value expected");
        char c = t_[p_];
        Value v;
        if (c == '\'' || c == '#') {
            v.kind = Value::kString;
            v.s = ParseString();
            // Strings continued on the next line with "+".
            while (Peek('+')) {
                ++p_;
                v.s += ParseString();
            }
        } else if (c == '[') {
            ++p_;
            v.kind = Value::kSet;
            // An empty set "[]" leaves names empty; a trailing comma before ] is also accepted.
            while (!Peek(']')) {
                v.names.push_back(Ident());
                if (Peek(','))
                    ++p_;
                else if (!Peek(']'))
                    Fail("',' or ']' expected");
            }
            ++p_;
        } else if (c == '(') {
            Nested nested(*this);
            ++p_;
            v.kind = Value::kList;
            while (!Peek(')')) v.list.push_back(ParseValue());
            ++p_;
        } else if (c == '{') {
            ++p_;
            v.kind = Value::kBinary;
            int nibble = -1;
            // Hex digits are paired into bytes with blanks allowed anywhere, so "{0A 1b}" gives
            // bytes 10 and 27.
            while (p_ < t_.size() && t_[p_] != '}') {
                unsigned char h = t_[p_++];
                if (h <= ' ') continue;
                if (!std::isxdigit(h)) Fail("Hexadecimal digit expected");
                int d = std::isdigit(h) ? h - '0' : std::toupper(h) - 'A' + 10;
                if (nibble < 0)
                    nibble = d;
                else {
                    v.bytes.push_back(static_cast<Byte>(nibble * 16 + d));
                    nibble = -1;
                }
            }
            Expect('}');
        } else if (c == '<') {
            Nested nested(*this);
            ++p_;
            v.kind = Value::kCollection;
            // Each item runs from the word item to end and holds only properties, for example
            // <item Caption = 'A' end>.
            while (!Peek('>')) {
                if (!IsWord("item")) Fail("item expected");
                p_ += 4;
                std::vector<Prop> item;
                while (!IsWord("end")) item.push_back(ParseProp());
                p_ += 3;
                v.items.push_back(std::move(item));
            }
            ++p_;
        } else if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = p_++;
            // The scan accepts hex letters, dots, e/E and a sign right after e/E; which kind
            // results is decided on the whole token afterward.
            while (p_ < t_.size() &&
                   (std::isxdigit(static_cast<unsigned char>(t_[p_])) || t_[p_] == '.' || t_[p_] == 'e' ||
                    t_[p_] == 'E' ||
                    ((t_[p_] == '-' || t_[p_] == '+') && (t_[p_ - 1] == 'e' || t_[p_ - 1] == 'E'))))
                ++p_;
            AnsiString num = t_.substr(start, p_ - start);
            // "$1E" stays an integer because of the $ test, while "1E3" and "0.5" become floats.
            if (num[0] != '$' && num.find_first_of(".eE") != AnsiString::npos) {
                v.kind = Value::kFloat;
                if (!TryStrToFloat(num, v.f)) Fail("Invalid number " + num);
            } else {
                v.kind = Value::kInt;
                if (!TryStrToInt64(num, v.i)) Fail("Invalid number " + num);
            }
        } else {
            v.kind = Value::kIdent;
            v.s = Ident();
        }
        return v;
    }

    // 'text' parts ('' is a quote) and #nnn codes, without blanks between them.
    AnsiString ParseString() {
        // Adjacent parts concatenate: 'It''s'#13#10'ok' gives It's, CR, LF and ok.
        Skip();
        AnsiString out;
        bool any = false;
        while (p_ < t_.size()) {
            if (t_[p_] == '\'') {
                ++p_;
                AnsiString part;
                for (;;) {
                    // A quoted part may not span a line; long strings are split with + in
                    // ParseValue instead.
                    if (p_ >= t_.size() || t_[p_] == '\n') Fail("Unterminated string");
                    if (t_[p_] == '\'') {
                        if (p_ + 1 < t_.size() && t_[p_ + 1] == '\'') {
                            part += '\'';
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        break;
                    }
                    part += t_[p_++];
                }
                out += QuotedToGB(part);
                any = true;
            } else if (t_[p_] == '#') {
                ++p_;
                size_t start = p_;
                while (p_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[p_]))) ++p_;
                if (start == p_) Fail("Character code expected");
                long code = 0;
                // Checking inside the loop stops an overlong run of digits before code can
                // overflow.
                for (size_t i = start; i < p_; ++i) {
                    code = code * 10 + (t_[i] - '0');
                    if (code > 0xFFFF) Fail("Invalid character code #" + t_.substr(start, p_ - start));
                }
                // Codes below 256 are stored as that single byte unchanged; higher ones are
                // converted from UTF-16 into the GB code page.
                if (code < 256)
                    out += static_cast<char>(code);
                else
                    out += CodePointToGB(code);
                any = true;
            } else
                break;
        }
        if (!any) Fail("String expected");
        return out;
    }

    // Quoted text with no byte of 0x80 or above is returned as is; otherwise it is read as UTF-8
    // and converted to GB, keeping the original bytes if that conversion fails.
    static AnsiString QuotedToGB(const AnsiString& part) {
        bool high = false;
        for (unsigned char c : part)
            if (c >= 0x80) high = true;
        if (!high) return part;
        AnsiString gb;
        return TryConvertCodePage(part, CP_UTF8, CP_GB, gb) ? gb : part;
    }

    static AnsiString CodePointToGB(long cp) {
        WideString w;
        if (cp <= 0xFFFF) w.push_back(static_cast<char16_t>(cp));
        return WideToAnsi(w, CP_GB);
    }

    const AnsiString& t_;
    size_t p_ = 0;
    int depth_ = 0;
};

// ---- applying ----

struct Fixup {
    // Object whose class-typed property will receive the referenced component in Finish.
    TObject* instance;
    const TPropInfo* prop;
    AnsiString name;
    // Dotted property path used in the error message.
    AnsiString where;
};

// Applies parsed nodes to one root; it may be fed several texts in a row, and references are
// resolved once at the end, so a reference may name a component declared later or in another text.
class Reader {
public:
    explicit Reader(TComponent* root) : root_(root) {}

    void Read(const AnsiString& text) {
        Node n = Parser(text).ParseRoot();
        // A differing form name renames the root, made unique among the owner's components by a
        // _1, _2 suffix.
        if (!n.name.empty() && !SameText(n.name, root_->Name())) SetRootName(n.name);
        Apply(root_, n, root_->Name().empty() ? n.name : root_->Name());
    }

    void Finish() {
        for (const Fixup& f : fixups_) {
            // A name equal to the root's name refers to the root itself; any other name must be a
            // component the root owns.
            TComponent* c = SameText(f.name, root_->Name()) ? root_ : root_->FindComponent(f.name);
            if (!c) throw EReadError("Error reading " + f.where + ": invalid reference " + f.name);
            try {
                f.prop->SetObj(f.instance, c);
            } catch (const Exception& e) {
                throw EReadError("Error reading " + f.where + ": " + e.Message());
            }
        }
        fixups_.clear();
    }

    // Components created while reading, in creation order; callers end their reading and call
    // Loaded on them in that order.
    std::vector<TComponent*> loaded;

private:
    void SetRootName(const AnsiString& name) {
        AnsiString unique = name;
        TComponent* owner = root_->Owner();
        for (int i = 1; owner && owner->FindComponent(unique); ++i) unique = name + "_" + IntToStr(i);
        root_->SetName(unique);
    }

    // Properties are applied before children, and each child gets its full dotted path, such as
    // Form1.Panel1.Button1, for messages.
    void Apply(TComponent* instance, const Node& node, const AnsiString& path) {
        for (const Prop& p : node.props) SetProperty(instance, p, path);
        for (const Node& child : node.children) {
            AnsiString where = path + "." + child.name;
            TComponent* c = nullptr;
            // Inherited children are not created; an earlier ancestor text must already have made
            // a component of that name.
            if (child.inherited) {
                c = root_->FindComponent(child.name);
                if (!c) throw EReadError("Error reading " + where + ": ancestor component not found");
            } else {
                const TMetaClass* mc = GetClass(child.className);
                if (!mc)
                    throw EReadError("Error reading " + where + ": class " + child.className + " not found");
                // New components are owned by the root, whatever their parent in the tree;
                // SetParentComponent then links them to the enclosing instance.
                TObject* o = mc->Create(root_);
                c = dynamic_cast<TComponent*>(o);
                if (!c) {
                    delete o;
                    throw EReadError("Error reading " + where + ": " + child.className +
                                     " is not a component");
                }
                c->BeginLoading();
                loaded.push_back(c);
                try {
                    c->SetName(child.name);
                } catch (const Exception& e) {
                    throw EReadError("Error reading " + where + ": " + e.Message());
                }
                c->SetParentComponent(instance);
            }
            Apply(c, child, where);
        }
    }

    // Errors already carrying a location pass through unchanged; other std::exception errors get
    // the property path added.
    void SetProperty(TObject* instance, const Prop& p, const AnsiString& path) {
        AnsiString where = path + "." + p.name;
        try {
            Assign(instance, p, where);
        } catch (const EReadError&) {
            throw;
        } catch (const std::exception& e) {
            throw EReadError("Error reading " + where + ": " + e.what());
        }
    }

    void Assign(TObject* instance, const Prop& p, const AnsiString& where) {
        // Binary data goes to the object's own handler under the full property name, without
        // walking dots.
        if (p.value.kind == Value::kBinary) {
            auto* per = dynamic_cast<TPersistent*>(instance);
            if (!per || !per->ReadBinaryProperty(p.name, p.value.bytes))
                throw EReadError("Error reading " + where + ": property does not exist");
            return;
        }
        // Walk the class-typed properties of a dotted name.
        TObject* obj = instance;
        AnsiString rest = p.name;
        size_t dot;
        // For "Font.Style" the loop fetches the Font object and leaves rest as "Style"; each step
        // must be a class property with a non-null object.
        while ((dot = rest.find('.')) != AnsiString::npos) {
            AnsiString part = rest.substr(0, dot);
            const TPropInfo* pi = GetPropInfo(obj, part);
            if (!pi || pi->Kind() != tkClass || !pi->GetObj(obj))
                throw EReadError("Error reading " + where + ": property " + part + " does not exist");
            obj = pi->GetObj(obj);
            rest = rest.substr(dot + 1);
        }
        // "Strings" of a string list.
        if (auto* strings = dynamic_cast<TStrings*>(obj); strings && SameText(rest, "Strings")) {
            AssignStrings(*strings, p.value);
            return;
        }
        const TPropInfo* pi = GetPropInfo(obj, rest);
        if (!pi) throw EReadError("Error reading " + where + ": property " + rest + " does not exist");
        const Value& v = p.value;
        switch (v.kind) {
        // Integers and floats both go through SetPropNumber as double.
        case Value::kInt: SetPropNumber(obj, pi, static_cast<double>(v.i)); break;
        case Value::kFloat: SetPropNumber(obj, pi, v.f); break;
        case Value::kString:
            if (pi->Kind() == tkString) {
                if (!pi->SetStr) throw EPropertyError("property is read-only");
                pi->SetStr(obj, v.s);
            } else
                SetPropText(obj, pi, v.s, root_);
            break;
        case Value::kIdent:
            // Object references are deferred to Finish, except nil, which clears the property at
            // once.
            if (pi->Kind() == tkClass) {
                if (!pi->SetObj) throw EPropertyError("property is read-only");
                if (SameText(v.s, "nil"))
                    pi->SetObj(obj, nullptr);
                else
                    fixups_.push_back(Fixup{obj, pi, v.s, where});
            } else
                SetPropText(obj, pi, v.s, root_);
            break;
        case Value::kSet: {
            AnsiString text;
            // [fsBold, fsItalic] becomes the text "[fsBold,fsItalic]".
            for (const auto& n : v.names) text += (text.empty() ? "" : ",") + n;
            if (pi->Kind() != tkSet)
                throw EPropertyConvertError("set value for a property that is not a set");
            SetPropText(obj, pi, "[" + text + "]", root_);
            break;
        }
        case Value::kList: {
            auto* strings = pi->Kind() == tkClass ? dynamic_cast<TStrings*>(pi->GetObj(obj)) : nullptr;
            if (!strings) throw EPropertyConvertError("list value for a property that is not a string list");
            AssignStrings(*strings, v);
            break;
        }
        case Value::kCollection: {
            auto* coll = pi->Kind() == tkClass ? dynamic_cast<TCollection*>(pi->GetObj(obj)) : nullptr;
            if (!coll) throw EPropertyConvertError("item list for a property that is not a collection");
            // Existing items are cleared first, so the text replaces the collection; EndUpdate is
            // called on both the normal and the error path.
            coll->BeginUpdate();
            try {
                coll->Clear();
                for (const auto& item : v.items) {
                    TCollectionItem* it = coll->Add();
                    for (const Prop& ip : item) SetProperty(it, ip, where);
                }
            } catch (...) {
                coll->EndUpdate();
                throw;
            }
            coll->EndUpdate();
            break;
        }
        default: break;
        }
    }

    // Replaces the whole list; numbers are stored as their text and identifiers by name, and any
    // other element kind throws.
    static void AssignStrings(TStrings& strings, const Value& v) {
        if (v.kind != Value::kList) throw EPropertyConvertError("list of strings expected");
        strings.BeginUpdate();
        strings.Clear();
        for (const Value& item : v.list) {
            if (item.kind == Value::kString || item.kind == Value::kIdent)
                strings.Add(item.s);
            else if (item.kind == Value::kInt)
                strings.Add(IntToStr(item.i));
            else if (item.kind == Value::kFloat)
                strings.Add(FloatToStr(item.f));
            else
                throw EPropertyConvertError("list of strings expected");
        }
        strings.EndUpdate();
    }

    TComponent* root_;
    std::vector<Fixup> fixups_;
};

// Function-local map, created on first use; keys are upper-cased class names, so lookups ignore
// case.
std::map<AnsiString, const char*>& Resources() {
    static std::map<AnsiString, const char*> r;
    return r;
}

// Loaded is skipped for a root that was already loading before this read began.
void LoadAll(TComponent* root, Reader& reader, bool rootWasLoading) {
    // The root first, then the components in the order they were created.
    if (!rootWasLoading) root->Loaded();
    for (TComponent* c : reader.loaded) c->Loaded();
}

} // namespace

// A second registration for the same class name replaces the first.
void RegisterFormResource(const AnsiString& className, const char* text) {
    Resources()[UpperCase(className)] = text;
}

// A resource attached to the metaclass takes priority over the registry.
const char* FindFormResource(const AnsiString& className) {
    if (const TMetaClass* mc = GetClass(className); mc && mc->Resource()) return mc->Resource();
    auto it = Resources().find(UpperCase(className));
    return it == Resources().end() ? nullptr : it->second;
}

bool InitInheritedComponent(TComponent* instance, const TMetaClass* rootAncestor) {
    RegisterVclClasses();
    std::vector<const TMetaClass*> chain;
    // Walks from the instance's class up to, but not including, rootAncestor, inserting at the
    // front so the oldest ancestor comes first and derived texts override it.
    for (const TMetaClass* c = ClassOf(instance); c && c != rootAncestor; c = c->ClassParent())
        chain.insert(chain.begin(), c);
    std::vector<const char*> texts;
    for (const TMetaClass* c : chain) {
        const char* text = c->Resource();
        if (!text) {
            auto it = Resources().find(UpperCase(c->ClassName()));
            if (it != Resources().end()) text = it->second;
        }
        if (text) texts.push_back(text);
    }
    // Returns false, with the instance untouched, when no class in the chain has a text.
    if (texts.empty()) return false;
    bool wasLoading = instance->IsLoading();
    instance->BeginLoading();
    Reader reader(instance);
    // Every text goes through the same reader, so all references are resolved together in one
    // Finish.
    for (const char* text : texts) reader.Read(text);
    reader.Finish();
    instance->EndReading();
    for (TComponent* c : reader.loaded) c->EndReading();
    LoadAll(instance, reader, wasLoading);
    return true;
}

// Same sequence as InitInheritedComponent, but for one given text and with no return value.
void ReadComponentResText(TComponent* root, const AnsiString& text) {
    RegisterVclClasses();
    bool wasLoading = root->IsLoading();
    root->BeginLoading();
    Reader reader(root);
    reader.Read(text);
    reader.Finish();
    root->EndReading();
    for (TComponent* c : reader.loaded) c->EndReading();
    LoadAll(root, reader, wasLoading);
}

} // namespace qz
