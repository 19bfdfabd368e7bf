/*
 * Keeps the host's company data in one SQLite file, whose tables are all described by a static
 * list of table descriptors that serves both for building the schema and for composing queries.
 * The constructor opens or creates the file and, inside one immediate transaction, brings it up to
 * schema version 4 by creating missing tables and columns and seeding a fixed demo company.
 * Readers get rows of Variants from Select, SelectByState, Phrases and SimpleQuery. The nested
 * Statement prepares SQL and binds values in call order. CompanyDbLocation chooses the file from
 * the environment, then the registry, then the host's data folder.
 */
#include "outside/host/CompanyDb.h"

#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>

namespace qz {

namespace {

// The columns of the document tables, the same in all eight:
//   DOCTYPE      document type ("2201")
//   DOCNO        document number, the date and a sequence ("20240312001")
//   DOCDATE      document date, YYYYMMDD
//   PARTNER      customer (sales) or supplier (purchase) code
//   PARTNERNAME  its short name
//   AMOUNT       amount (REAL)
//   STATE        transfer state: "Y" transferred, "N" not transferred, "U" transfer failed, "u" undo failed
TTableInfo DocumentTable(const char* name, const char* caption, bool sales) {
    // Keyed by DOCTYPE and DOCNO, with STATE as the state column; a non-null state column is what
    // makes DocumentTables count a table as a document table. Only the partner captions depend on
    // sales.
    return {name,
            caption,
            {"DOCTYPE", "DOCNO"},
            {{"DOCTYPE", "单别", 50},
             {"DOCNO", "单号", 100},
             {"DOCDATE", "单据日期", 76},
             {"PARTNER", sales ? "客户" : "供应商", 60},
             {"PARTNERNAME", sales ? "客户简称" : "供应商简称", 96},
             {"AMOUNT", "金额", 84, true},
             {"STATE", "抛转状态", 64}},
            "STATE"};
}

// ADMMB, the programs: PROGCODE (key), PROGNAME, SYSGROUP, PROGTYPE, OWNERSYS, WANTLOG ("Y": requests are
// logged), REMARK1, REMARK2, ENGNAME (the English name), NOQUERY ("Y": the report is not run in the
// client; check kind "11").
// CMSMT, the footer and sign-in of each program's reports: PROGCODE (key), then for the footer and for the
// sign-in its number, "Y" when the user may choose another, its name and its three lines.
// CMSMS, the footers (KIND "1") and sign-ins (KIND "2"): KIND, NOTENO (key), NOTENAME, LINE1..LINE3; a
// check answers the number and the lines.
// QzMA, the system users: ID, NAME, MOB (mobile), MAIL.
// QzINTMA, the company's integration settings: MA001 (key, the setting), MA002 (what it is), MA003 (its
// value): "StartupPortal" ("Y": the portal is switched on) and "Portal WS" (its web service's address).
// PHRASES, the users' phrases: USERCODE (empty for every user), PHRASENO, PHRASE.
// CMSMA, the company: MA001 (key, "" for the company itself), MA002 (its name), MA003 (the address of its
// web-report site); check kind "02" answers the site's address and the name.
const std::vector<TTableInfo>& Tables() {
    // Built once on first call and never changed, so the pointers handed out by FindTable and
    // DocumentTables stay valid for the life of the program. Each Checks entry maps a check kind
    // to the columns it answers.
    static const std::vector<TTableInfo> tables = {
        DocumentTable("COPTC", "订单", true),
        DocumentTable("COPTG", "销货", true),
        DocumentTable("COPTE", "订单变更", true),
        DocumentTable("COPTI", "销退", true),
        DocumentTable("ACRTA", "销售发票", true),
        DocumentTable("PURTC", "采购", false),
        DocumentTable("PURTI", "退货", false),
        DocumentTable("PURTE", "采购变更", false),
        {"ADMMB",
         "程序",
         {"PROGCODE"},
         {{"PROGNAME", "程序名称", 120},
          {"SYSGROUP", "系统", 50},
          {"PROGTYPE", "类型", 40},
          {"OWNERSYS", "归属", 50},
          {"WANTLOG", "记录", 40},
          {"REMARK1", "备注一", 60},
          {"REMARK2", "备注二", 60},
          {"ENGNAME", "英文名称", 160}},
         nullptr,
         {{"11", {"PROGCODE", "PROGNAME", "PROGTYPE", "NOQUERY"}}}},
        {"CMSMT",
         "报表页脚签核",
         {"PROGCODE"},
         {{"NOTENO", "页脚编号", 60},
          {"NOTESEL", "可选页脚", 60},
          {"NOTENAME", "页脚名称", 100},
          {"NOTE1", "页脚一", 150},
          {"NOTE2", "页脚二", 150},
          {"NOTE3", "页脚三", 150},
          {"SIGNNO", "签核编号", 60},
          {"SIGNSEL", "可选签核", 60},
          {"SIGNNAME", "签核名称", 100},
          {"SIGN1", "签核一", 150},
          {"SIGN2", "签核二", 150},
          {"SIGN3", "签核三", 150}},
         nullptr},
        {"CMSMS",
         "页脚签核信息",
         {"KIND", "NOTENO"},
         {{"NOTENO", "编号", 50},
          {"NOTENAME", "名称", 110},
          {"LINE1", "第一行", 150},
          {"LINE2", "第二行", 150},
          {"LINE3", "第三行", 150}},
         nullptr,
         {{"01", {"NOTENO", "LINE1", "LINE2", "LINE3"}}}},
        {"QzMA",
         "系统用户",
         {"ID"},
         {{"ID", "用户编号", 80}, {"NAME", "用户名称", 100}, {"MOB", "手机", 100}, {"MAIL", "电子邮件", 160}},
         nullptr},
        {"QzINTMA",
         "集成设置",
         {"MA001"},
         {{"MA001", "设置项目", 100}, {"MA002", "说明", 160}, {"MA003", "设置值", 240}},
         nullptr},
        {"PHRASES",
         "常用短语",
         {"USERCODE", "PHRASENO"},
         {{"PHRASENO", "序号", 50}, {"PHRASE", "常用短语", 300}},
         nullptr},
        {"CMSMA",
         "公司信息",
         {"MA001"},
         {{"MA002", "公司名称", 160}, {"MA003", "web报表网址", 240}},
         nullptr,
         {{"02", {"MA003", "MA002"}}}},
    };
    return tables;
}

// AMOUNT is the only column stored as REAL; CreateTables makes every other column TEXT.
bool IsRealColumn(const char* name) {
    return std::strcmp(name, "AMOUNT") == 0;
}

// Texts without regard to ASCII case first, then byte by byte (upper case before lower case).
int CompareStates(void*, int n1, const void* p1, int n2, const void* p2) {
    // Registered as the STATEORDER collation and used by SelectByState. Worked order of the four
    // states: "N" < "U" < "u" < "Y", because 'n' < 'u' < 'y' when case is ignored, and
    // equal-length "U" and "u" are then split by raw bytes (0x55 < 0x75). So BETWEEN 'U' AND 'u'
    // picks exactly the two failure states.
    auto a = static_cast<const unsigned char*>(p1), b = static_cast<const unsigned char*>(p2);
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i)
        if (lower(a[i]) != lower(b[i])) return lower(a[i]) < lower(b[i]) ? -1 : 1;
    // When one text is a prefix of the other ignoring case, the shorter one sorts first.
    if (n1 != n2) return n1 < n2 ? -1 : 1;
    // Only reached when both lengths are equal, so n covers every byte.
    int raw = std::memcmp(a, b, n);
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

// The columns of a table: its key, then the columns it answers that are not in the key, then those of its
// checks.
std::vector<const char*> AllColumns(const TTableInfo& t) {
    // Gives the columns the table is created with. Duplicates are dropped and the first place is
    // kept. For ADMMB this is PROGCODE, the eight answered columns, then only NOQUERY from check
    // "11"; for CMSMS it is KIND, NOTENO, NOTENAME and LINE1 to LINE3.
    std::vector<const char*> all(t.Keys.begin(), t.Keys.end());
    auto add = [&all](const char* name) {
        bool known = false;
        for (const char* k : all) known = known || std::strcmp(k, name) == 0;
        if (!known) all.push_back(name);
    };
    for (const TColumnInfo& c : t.Columns) add(c.Name);
    for (const TCheckKind& check : t.Checks)
        for (const char* c : check.Columns) add(c);
    return all;
}

// Only the answered columns, which can leave out key columns: PHRASES answers PHRASENO and PHRASE
// but not USERCODE, and CMSMA leaves out MA001.
std::vector<const char*> ColumnNames(const TTableInfo& t) {
    std::vector<const char*> names;
    for (const TColumnInfo& c : t.Columns) names.push_back(c.Name);
    return names;
}

// The separator goes between names and the suffix after each one. For example {"A", "B"} with "
// AND " and " = ?" gives "A = ? AND B = ?".
AnsiString Join(const std::vector<const char*>& names, const char* separator, const char* suffix = "") {
    AnsiString out;
    for (const char* n : names) out += (out.empty() ? "" : separator) + AnsiString(n) + suffix;
    return out;
}

AnsiString AnswerColumns(const TTableInfo& t) {
    return Join(ColumnNames(t), ", ");
}

} // namespace

// A prepared statement with its values bound in order.
class TCompanyDb::Statement {
public:
    Statement(sqlite3* db, const AnsiString& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(const AnsiString& v) {
        // index_ is pre-incremented, so the first Bind fills parameter 1 (SQLite counts from 1).
        // Values must therefore be bound in placeholder order. SQLITE_TRANSIENT makes SQLite copy
        // the bytes, so the temporary AnsiStrings in the bind chains may go away right after.
        Check(sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(double v) {
        Check(sqlite3_bind_double(stmt_, ++index_, v));
        return *this;
    }
    // Any result other than a row or done throws. A failing insert, such as one with a duplicate
    // key, therefore raises EOleError instead of being ignored.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    // Clears the values and restarts the index, so one prepared insert can be bound again for the
    // next row.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        index_ = 0;
    }
    // A real column as a double, any other as its bytes.
    Variant Value(int col) const {
        if (sqlite3_column_type(stmt_, col) == SQLITE_FLOAT)
            return Variant(sqlite3_column_double(stmt_, col));
        if (sqlite3_column_type(stmt_, col) == SQLITE_INTEGER)
            return Variant(static_cast<long long>(sqlite3_column_int64(stmt_, col)));
        const void* p = sqlite3_column_blob(stmt_, col);
        int n = sqlite3_column_bytes(stmt_, col);
        return Variant(p ? AnsiString(static_cast<const char*>(p), n) : AnsiString());
    }
    long long Int(int col) const { return sqlite3_column_int64(stmt_, col); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail();
    }
    // Takes the connection's latest error message.
    [[noreturn]] void Fail() { throw EOleError(AnsiString("Company database: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int index_ = 0;
};

TCompanyDb::TCompanyDb(const AnsiString& fileName) : fileName_(fileName) {
    AnsiString folder = ExtractFilePath(fileName);
    if (!folder.empty() && !DirectoryExists(folder)) ForceDirectories(folder);
    // SQLITE_OPEN_NOFOLLOW makes the open fail when the path is a symbolic link.
    int rc = sqlite3_open_v2(fileName.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        // A handle can exist even when the open fails; it carries the better message and must
        // still be closed.
        AnsiString reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw EOleError("Cannot open the company database " + fileName + ": " + reason);
    }
    // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 10000);
    // The collation belongs to the connection, so it is registered before any statement that uses
    // it.
    sqlite3_create_collation_v2(db_, "STATEORDER", SQLITE_UTF8, nullptr, &CompareStates, nullptr);
    try {
        // Two hosts starting at once: the second waits here and finds the data made.
        Exec("BEGIN IMMEDIATE");
        try {
            Statement version(db_, "PRAGMA user_version");
            // A new file reads 0. Traced steps: 0 runs everything; 1 skips the demo data; 2 also
            // skips the report lines; 3 only adds the company record; 4 or more changes nothing.
            // CreateTables may run twice; this is harmless because it only creates what is
            // missing.
            long long made = version.Step() ? version.Int(0) : 0;
            if (made < 3) {
                CreateTables();
                if (made == 0) CreateDemoData();
                if (made < 2) CreateReportLines();
                CreatePortalSettings();
                Exec("PRAGMA user_version = 3");
            }
            if (made < 4) {
                CreateTables();
                CreateCompanyRecord();
                Exec("PRAGMA user_version = 4");
            }
            Exec("COMMIT");
        } catch (...) {
            // Undoes every step of the upgrade, so user_version never claims data that was not
            // written.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const Exception& e) {
        // A failed constructor runs no destructor, so the handle is closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw EOleError("Cannot open the company database " + fileName + ": " + e.what());
    }
}

TCompanyDb::~TCompanyDb() {
    sqlite3_close(db_);
}

// Uses SQLite's own error text when there is one, otherwise the connection's message, and frees
// that text before throwing.
void TCompanyDb::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        AnsiString reason = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw EOleError("Company database: " + reason);
    }
}

// Matches names without regard to case; returns null for an unknown table.
const TTableInfo* TCompanyDb::FindTable(const AnsiString& name) {
    for (const TTableInfo& t : Tables())
        if (SameText(name, t.Name)) return &t;
    return nullptr;
}

const std::vector<const TTableInfo*>& TCompanyDb::DocumentTables() {
    // The eight document tables, in the order of Tables, computed once.
    static const std::vector<const TTableInfo*> documents = [] {
        std::vector<const TTableInfo*> list;
        for (const TTableInfo& t : Tables())
            if (t.StateColumn) list.push_back(&t);
        return list;
    }();
    return documents;
}

// Reads the first `columns` result columns of each row through Statement::Value.
TRows TCompanyDb::Query(Statement& statement, size_t columns) {
    TRows rows;
    while (statement.Step()) {
        TRow row;
        for (size_t i = 0; i < columns; ++i) row.push_back(statement.Value(static_cast<int>(i)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// A kind listed in the table's Checks gives its columns. Otherwise only kind "01" falls back to
// the answered columns, and any other kind gives an empty list: QzMA "01" gives ID, NAME, MOB and
// MAIL, while ADMMB "02" gives nothing.
std::vector<const char*> TCompanyDb::CheckColumns(const TTableInfo& table, const AnsiString& kind) {
    for (const TCheckKind& check : table.Checks)
        if (kind == check.Kind) return check.Columns;
    return kind == "01" ? ColumnNames(table) : std::vector<const char*>{};
}

TRows TCompanyDb::Select(const TTableInfo& table, const std::vector<AnsiString>& keyPrefix) {
    return Select(table, keyPrefix, ColumnNames(table));
}

// Compares the first n key columns for equality, where n is the number of values given; an empty
// prefix returns every row. For PHRASES with {"ADMIN"} the SQL ends in "WHERE USERCODE = ? ORDER
// BY USERCODE, PHRASENO". Column names are joined into the SQL, and only the key values are bound.
TRows TCompanyDb::Select(const TTableInfo& table, const std::vector<AnsiString>& keyPrefix,
                         const std::vector<const char*>& columns) {
    if (keyPrefix.size() > table.Keys.size())
        throw EOleError(AnsiString("The key of ") + table.Name + " has " + IntToStr(table.Keys.size()) +
                        " columns, not " + IntToStr(keyPrefix.size()));
    std::vector<const char*> used(table.Keys.begin(), table.Keys.begin() + keyPrefix.size());
    AnsiString sql = "SELECT " + Join(columns, ", ") + " FROM " + table.Name;
    if (!used.empty()) sql += " WHERE " + Join(used, " AND ", " = ?");
    sql += " ORDER BY " + Join(table.Keys, ", ");
    Statement s(db_, sql);
    for (const AnsiString& v : keyPrefix) s.Bind(v);
    return Query(s, columns.size());
}

// The range is inclusive and ordered by STATEORDER. For example, from "N" to "N" gives only
// documents not yet transferred.
TRows TCompanyDb::SelectByState(const TTableInfo& table, const AnsiString& from, const AnsiString& to) {
    if (!table.StateColumn) throw EOleError(AnsiString(table.Name) + " has no transfer state");
    Statement s(db_, "SELECT " + AnswerColumns(table) + " FROM " + table.Name + " WHERE " +
                         table.StateColumn + " COLLATE STATEORDER BETWEEN ? AND ? ORDER BY " +
                         Join(table.Keys, ", "));
    s.Bind(from).Bind(to);
    return Query(s, table.Columns.size());
}

// Returns the shared phrases (USERCODE '') with the user's own. The shared ones come first because
// '' sorts before any other text. An empty userCode gives only the shared phrases.
TRows TCompanyDb::Phrases(const AnsiString& userCode) {
    const TTableInfo& table = *FindTable("PHRASES");
    Statement s(db_, "SELECT " + AnswerColumns(table) +
                         " FROM PHRASES WHERE USERCODE = '' OR USERCODE = ? ORDER BY USERCODE, PHRASENO");
    s.Bind(userCode);
    return Query(s, table.Columns.size());
}

// One "?" per column. Callers bind values in the same order as the column list.
std::unique_ptr<TCompanyDb::Statement> TCompanyDb::Insert(const char* table,
                                                          const std::vector<const char*>& columns) {
    std::vector<const char*> marks(columns.size(), "?");
    return std::make_unique<Statement>(db_, AnsiString("INSERT INTO ") + table + " (" + Join(columns, ", ") +
                                                ") VALUES (" + Join(marks, ", ") + ")");
}

void TCompanyDb::CreateTables() {
    for (const TTableInfo& t : Tables()) {
        AnsiString columns;
        for (const char* c : AllColumns(t))
            columns += AnsiString(c) +
                       (IsRealColumn(c) ? " REAL NOT NULL DEFAULT 0, " : " TEXT NOT NULL DEFAULT '', ");
        Exec(("CREATE TABLE IF NOT EXISTS " + AnsiString(t.Name) + " (" + columns + "PRIMARY KEY (" +
              Join(t.Keys, ", ") + "))")
                 .c_str());
        std::vector<AnsiString> present;
        Statement info(db_, "SELECT name FROM pragma_table_info(?)");
        info.Bind(AnsiString(t.Name));
        while (info.Step()) present.push_back(VarToStr(info.Value(0)));
        for (const char* c : AllColumns(t))
            if (std::find(present.begin(), present.end(), AnsiString(c)) == present.end())
                Exec(("ALTER TABLE " + AnsiString(t.Name) + " ADD COLUMN " + c +
                      (IsRealColumn(c) ? " REAL NOT NULL DEFAULT 0" : " TEXT NOT NULL DEFAULT ''"))
                         .c_str());
    }
}

// The demo company's data, the same every time (a fixed seed): 40 documents in each document table, some
// of them with failed transfers.
void TCompanyDb::CreateDemoData() {

    struct TPartner {
        const char* Code;
        const char* Name;
    };
    static const TPartner customers[] = {{"C001", "华东电子"}, {"C002", "南方百货"}, {"C003", "东方贸易"},
                                         {"C004", "北辰机械"}, {"C005", "西湖食品"}, {"C006", "海天科技"},
                                         {"C007", "长江物流"}, {"C008", "金桥实业"}};
    static const TPartner suppliers[] = {{"S001", "恒达五金"}, {"S002", "联华包装"}, {"S003", "中兴塑胶"},
                                         {"S004", "宏发钢材"}, {"S005", "新源化工"}, {"S006", "永盛纸业"}};
    static const std::map<std::string, std::vector<const char*>> types = {
        {"COPTC", {"2201", "2202"}}, {"COPTG", {"2301", "2302"}}, {"COPTE", {"2211"}}, {"COPTI", {"2401"}},
        {"ACRTA", {"6101", "6102"}}, {"PURTC", {"3301", "3302"}}, {"PURTI", {"3401"}}, {"PURTE", {"3311"}}};

    // The fixed seed makes every new file hold the same demo documents.
    std::mt19937 random(20240101);
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    // 2024 has 366 days, so pick(366) spreads dates from 1 January to 31 December.
    const TDateTime firstDay = EncodeDate(2024, 1, 1);
    for (const TTableInfo* t : DocumentTables()) {
        auto add =
            Insert(t->Name, {"DOCTYPE", "DOCNO", "DOCDATE", "PARTNER", "PARTNERNAME", "AMOUNT", "STATE"});
        // PURTC, PURTI and PURTE are the purchase tables and take suppliers; all others take
        // customers.
        bool sales = t->Name[0] != 'P';
        const std::vector<const char*>& kinds = types.at(t->Name);
        std::map<AnsiString, int> sequence; // by type and date
        for (int i = 0; i < 40; ++i) {
            AnsiString type = kinds[pick(static_cast<unsigned>(kinds.size()))];
            Word y, m, d;
            DecodeDate(IncDay(firstDay, static_cast<int>(pick(366))), y, m, d);
            char date[16], number[16];
            std::snprintf(date, sizeof date, "%04u%02u%02u", unsigned(y), unsigned(m), unsigned(d));
            // The counter runs per type and date, so (DOCTYPE, DOCNO) never repeats. For example,
            // the second 2201 on 20240312 becomes "20240312002".
            std::snprintf(number, sizeof number, "%s%03d", date, ++sequence[type + date]);
            const TPartner& partner = sales ? customers[pick(8)] : suppliers[pick(6)];
            // pick gives 0 to 499999, so amounts run from 10.00 to 5009.99.
            double amount = (1000 + pick(500000)) / 100.0;
            unsigned r = pick(20);
            // Of the 20 equally likely values: 3 give "U", 2 give "u", 4 give "N" and 11 give "Y".
            const char* state = r < 3 ? "U" : r < 5 ? "u" : r < 9 ? "N" : "Y";
            add->Bind(type).Bind(AnsiString(number)).Bind(AnsiString(date)).Bind(AnsiString(partner.Code));
            add->Bind(GB(partner.Name)).Bind(amount).Bind(AnsiString(state));
            add->Step();
            add->Reset();
        }
    }

    // A single row. REMARK1, REMARK2 and NOQUERY are left out and take their default ''.
    auto programs =
        Insert("ADMMB", {"PROGCODE", "PROGNAME", "SYSGROUP", "PROGTYPE", "OWNERSYS", "WANTLOG", "ENGNAME"});
    programs->Bind(AnsiString("ROVANC")).Bind(GB("转单失败报表")).Bind(AnsiString("R")).Bind(AnsiString("1"));
    programs->Bind(AnsiString("ADM")).Bind(AnsiString("N")).Bind(AnsiString("Transfer failure report"));
    programs->Step();

    struct TUser {
        const char *Id, *Name, *Mobile, *Mail;
    };
    static const TUser users[] = {{"ADMIN", "系统管理员", "13800000001", "admin@demo.example"},
                                  {"DS001", "陈明", "13800000012", "chen.ming@demo.example"},
                                  {"DS002", "林雅婷", "13800000023", "lin.yating@demo.example"},
                                  {"PU001", "王建国", "13800000034", "wang.jianguo@demo.example"},
                                  {"PU002", "张丽", "13800000045", "zhang.li@demo.example"},
                                  {"FI001", "刘志强", "13800000056", "liu.zhiqiang@demo.example"}};
    auto addUser = Insert("QzMA", {"ID", "NAME", "MOB", "MAIL"});
    for (const TUser& u : users) {
        addUser->Bind(AnsiString(u.Id)).Bind(GB(u.Name)).Bind(AnsiString(u.Mobile)).Bind(AnsiString(u.Mail));
        addUser->Step();
        addUser->Reset();
    }

    struct TPhrase {
        const char *User, *No, *Text;
    };
    static const TPhrase phrases[] = {{"", "01", "请尽快处理"},
                                      {"", "02", "已电话通知对方公司"},
                                      {"", "03", "资料有误，请重新抛转"},
                                      {"", "04", "月底前完成"},
                                      {"ADMIN", "01", "系统管理员复核"}};
    // Four phrases shared by every user (empty USERCODE) and one of ADMIN.
    auto addPhrase = Insert("PHRASES", {"USERCODE", "PHRASENO", "PHRASE"});
    for (const TPhrase& p : phrases) {
        addPhrase->Bind(AnsiString(p.User)).Bind(AnsiString(p.No)).Bind(GB(p.Text));
        addPhrase->Step();
        addPhrase->Reset();
    }
}

void TCompanyDb::CreateReportLines() {
    struct TLines {
        const char *Kind, *No, *Name, *Line1, *Line2, *Line3;
    };
    static const TLines lines[] = {
        {"1", "001", "内部报表页脚", "本报表仅供公司内部使用", "如有疑问请洽信息部", "演示贸易有限公司"},
        {"1", "002", "对外报表页脚", "本资料为机密文件，请妥善保管", "", "演示贸易有限公司 制"},
        {"2", "001", "三级签核", "制表：", "审核：", "核准："},
        {"2", "002", "两级签核", "经办：", "主管：", ""},
    };
    auto add = Insert("CMSMS", {"KIND", "NOTENO", "NOTENAME", "LINE1", "LINE2", "LINE3"});
    for (const TLines& l : lines) {
        add->Bind(AnsiString(l.Kind)).Bind(AnsiString(l.No)).Bind(GB(l.Name));
        add->Bind(GB(l.Line1)).Bind(GB(l.Line2)).Bind(GB(l.Line3));
        add->Step();
        add->Reset();
    }
    // The module's reports: the internal footer and the three-level sign-in, both open to another choice.
    auto program = Insert("CMSMT", {"PROGCODE", "NOTENO", "NOTESEL", "NOTENAME", "NOTE1", "NOTE2", "NOTE3",
                                    "SIGNNO", "SIGNSEL", "SIGNNAME", "SIGN1", "SIGN2", "SIGN3"});
    program->Bind(AnsiString("ROVANC"));
    // Binds six values for the footer (lines[0]) and then six for the sign-in (lines[2]), after
    // PROGCODE: 13 values in total, matching the column list.
    for (const TLines* l : {&lines[0], &lines[2]}) {
        program->Bind(AnsiString(l->No)).Bind(AnsiString("Y")).Bind(GB(l->Name));
        program->Bind(GB(l->Line1)).Bind(GB(l->Line2)).Bind(GB(l->Line3));
    }
    program->Step();
}

void TCompanyDb::CreateCompanyRecord() {
    // An empty MA001 marks the company's own row.
    auto add = Insert("CMSMA", {"MA001", "MA002", "MA003"});
    add->Bind(AnsiString()).Bind(GB("演示贸易有限公司")).Bind(AnsiString(kDemoReportSiteUrl));
    add->Step();
}

void TCompanyDb::CreatePortalSettings() {
    auto add = Insert("QzINTMA", {"MA001", "MA002", "MA003"});
    // The portal starts switched off.
    const char* const settings[][3] = {{"StartupPortal", "启用Portal用户", "N"},
                                       {"Portal WS", "Portal web service", kDemoPortalUrl}};
    for (const auto& s : settings) {
        add->Bind(AnsiString(s[0])).Bind(GB(s[1])).Bind(AnsiString(s[2]));
        add->Step();
        add->Reset();
    }
}

namespace {

// Goes through SimpleQuery with the key written into the SQL text; the only callers pass fixed
// keys. A missing row gives an empty text.
AnsiString PortalSetting(TCompanyDb& db, const char* key) {
    TRows rows = db.SimpleQuery(AnsiString("SELECT MA003 FROM QzINTMA WHERE MA001 = '") + key + "'", "MA003");
    return rows.empty() ? AnsiString() : VarToStr(rows.front().front());
}

} // namespace

bool TCompanyDb::PortalEnabled() {
    // Only an exact "Y" counts; any other value or a missing row means off.
    return PortalSetting(*this, "StartupPortal") == "Y";
}

AnsiString TCompanyDb::PortalUrl() {
    return PortalSetting(*this, "Portal WS");
}

void TCompanyDb::SetPortalEnabled(bool on) {
    // Changes only an existing row. Without a StartupPortal row, nothing is written.
    Statement s(db_, "UPDATE QzINTMA SET MA003 = ? WHERE MA001 = 'StartupPortal'");
    s.Bind(AnsiString(on ? "Y" : "N"));
    s.Step();
}

TRows TCompanyDb::SimpleQuery(const AnsiString& sql, const AnsiString& column) {
    // One statement that only reads.
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK)
        throw EOleError(AnsiString("Company database: ") + sqlite3_errmsg(db_));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    // Rejects empty SQL (no statement is prepared), any writing statement and anything after the
    // first statement other than blanks.
    if (!stmt || !sqlite3_stmt_readonly(stmt.get()) || !Trim(AnsiString(tail ? tail : "")).empty())
        throw EOleError("A simple query is one statement that only reads");
    int at = -1;
    // The result column is matched without regard to case. If several match, the last one is used.
    for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i)
        if (SameText(sqlite3_column_name(stmt.get(), i), column)) at = i;
    if (at < 0) throw EOleError("The query has no column " + column);
    TRows rows;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const void* p = sqlite3_column_blob(stmt.get(), at);
        int n = sqlite3_column_bytes(stmt.get(), at);
        // Each row holds the one chosen column as its bytes, whatever its SQLite type.
        rows.push_back({Variant(p ? AnsiString(static_cast<const char*>(p), n) : AnsiString())});
    }
    if (rc != SQLITE_DONE) throw EOleError(AnsiString("Company database: ") + sqlite3_errmsg(db_));
    return rows;
}

AnsiString CompanyDbLocation(const AnsiString& hostDataFolder) {
    // Order of choice: a non-empty QZ_COMPANY_DB, then the registry's ClientPath, then the host's
    // data folder.
    if (const char* env = std::getenv("QZ_COMPANY_DB"); env && *env) return env;
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (reg.OpenKeyReadOnly("Software\\Qz\\Corvane")) {
        AnsiString client = reg.ReadString("ClientPath");
        while (!client.empty() && (client.back() == '/' || client.back() == '\\')) client.pop_back();
        if (!client.empty()) return ExtractFilePath(client) + "Data/company.db";
    }
    return IncludeTrailingPathDelimiter(hostDataFolder) + "Data/company.db";
}

} // namespace qz
