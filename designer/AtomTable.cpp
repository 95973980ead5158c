/*
 * Holds the fixed data behind the code editor's atom assistant and the text rules it applies when
 * an atom is inserted. atomRows and atomMenuTree are built once, on the first call, and returned
 * by reference. The tree refers to table entries by index, and each index from 0 to 38 appears in
 * it exactly once. atomDefaults and atomHasCommand decide what a chosen entry does, and
 * atomApplies filters entries by code-section kind. Before the macro engine expands an atom,
 * atomArgument adjusts a parameter value and atomDeclaration adds a declaration, both judged
 * against the code already in the editor.
 */
#include "AtomTable.h"

#include <QRegularExpression>

namespace orven::designer {

const std::array<AtomRow, kAtomRows>& atomRows() {
    // The position in this array is the row number used everywhere else (the atomDefaults cases,
    // AtomWizardRow and the menu tree nodes), so inserting or reordering an entry shifts all of
    // them; the third field is the macro name the engine is asked to expand.
    static const std::array<AtomRow, kAtomRows> rows = {{
        {"menuass_servs_request", "&Request (synchronous + blocking)...",
         "request-synchronous&blocking"},
        {"menuass_servs_dynrequest", "Request (&dynamic + blocking)...",
         "request-dynamic&blocking"},
        {"menuass_servs_requestasync", "Re&quest (asynchronous + non-blocking)...",
         "request-asynchronous&nonblocking"},
        {"menuass_servs_waitreply", "&Wait reply (asynchronous + blocking)...",
         "waitreply-asynchronous&nonblocking"},
        {"menuass_servs_info", "&Get service info...", "getserviceinfo"},
        {"menuass_servs_block", "&Block requests...", "blockrequests"},
        {"menuass_servs_clean", "&Clean pendant requests...", "cleanpendantrequests"},
        {"menuass_servs_terminate", "&Terminate Service", "terminateservice"},
        {"menuass_czones_create", "&Create...", "criticalzonecreate"},
        {"menuass_czones_destroy", "&Destroy...", "criticalzonedestroy"},
        {"menuass_czones_enter", "&Enter...", "criticalzoneenter"},
        {"menuass_czones_leave", "&Leave...", "criticalzoneleave"},
        {"menuass_czones_number", "&Number...", "numberofcriticalzones"},
        {"menuass_timing_settimeout", "&Set timeout for communications...",
         "set-timeoutcommunications"},
        {"menuass_timing_gettimeout", "&Get timeout for communications...",
         "get-timeoutcommunications"},
        {"menuass_timing_suspend", "&Real-time suspend...", "rt-suspend"},
        {"menuass_timing_getcurrenttime", "Get Current &Time...", "get-currenttime"},
        {"menuass_timing_difftimes", "Calculate Time &Difference...", "difftimes"},
        {"menuass_timing_gettimestamp", "Get Time&Stamp from last communication...",
         "get-timestamp"},
        {"menuass_beta_sethdl", "&Set handler...", "set-beta-handler"},
        {"menuass_beta_removehdl", "&Remove handler...", "remove-beta-handler"},
        {"menuass_beta_send", "Send &Beta event...", "send-beta-event"},
        {"menuass_beta_wait", "&Wait for Beta event (blocking)...", "wait-beta-event"},
        {"menuass_beta_readorigin", "Read &Name of the Sending Module...", "get-event-origin"},
        {"menuass_notif_send", "Send &Notification...", "send-notification"},
        {"menuass_modinfo_requestinfo", "&Request module info...", "request-module-info"},
        {"menuass_appinfo_get", "&Get application info...", "get-application-info"},
        {"menuass_misc_checkdisc", "Check &disconnection...", "check-disconnection"},
        {"menuass_misc_return", "&Return from server routine...", "return-server-routine"},
        {"menuass_misc_text", "Output &text...", "output-text"},
        {"menuass_misc_readargument", "Read &Command-line Argument...", "read-commandlineargument"},
        {"menuass_misc_shutdownmodule", "&Shutdown Module...", "shutdown-module"},
        {"menuass_misc_disablemenu", "D&isable Menu...", "disable-menu"},
        {"menuass_misc_enablemenu", "&Enable Menu...", "enable-menu"},
        {"menuass_misc_activatelocalchannel", "&Activate Local Channel...",
         "activate-local-channel"},
        {"menuass_misc_deactivatelocalchannel", "Deacti&vate Local Channel...",
         "deactivate-local-channel"},
        {"menuass_misc_sendmessagelocalchannel", "Send &Message through Local Channel...",
         "send-message-local-channel"},
        {"menuass_misc_receivemessagelocalchannel", "Re&ceive Message from Local Channel...",
         "receive-message-local-channel"},
        {"menuass_errordiscovering_userlog", "&User Log...", "user-log"},
    }};
    return rows;
}

bool atomApplies(const QString& letters, int kind) {
    static const char kLetters[] = "SEORBNX";
    // Kind 0 (definitions), any kind above 7, and a letter string too short to reach the kind's
    // position all give false.
    if (kind < 1 || kind > 7 || letters.size() < kind) {
        return false;
    }
    // Each kind checks exactly one letter: kind 2 looks at index 1, so "S-ORBNX" gives false for
    // kind 2 and true for kind 1.
    return letters[kind - 1] == QLatin1Char(kLetters[kind - 1]);
}

// Each list holds one value per asked parameter of the atom's macro, in the engine's order.
// runAssistantMacro hands the values out by position, so extra values go unused and missing ones
// show blank. Rows 0, 1, 21 and 24 have no case here; every other row from 0 to 38 has one.
std::optional<QStringList> atomDefaults(int row, const QString& moduleName) {
    const QString e;
    switch (row) {
        case 7:
        case 38:
            // Rows 7 (terminateservice) and 38 (user-log) start with every value blank.
            return QStringList{e, e};
        case 8:
            return QStringList{"1", "result", e};
        case 9:
            return QStringList{"result", e};
        case 10:
        case 11:
            return QStringList{"0", "result", e};
        case 12:
            return QStringList{"n", e};
        case 15:
            return QStringList{"0", "0", "err_var", e};
        case 16:
        case 18:
        case 23:
            return QStringList{e, e, e};
        case 17:
            return QStringList{"0", "0", "0", "0", e, e, e};
        case 27:
            return QStringList{"check_var", e};
        case 28:
            return QStringList{e};
        case 29:
            // Row 29 is output-text; its first value is the module name the caller passes in.
            return QStringList{moduleName, e, e};
        case 30:
            // read-commandlineargument is not one of atomArgument's text atoms, so these quotes
            // are what make the default a string literal.
            return QStringList{"\"-argument_name\"", e, e, e};
        case 31:
        case 32:
        case 33:
            return QStringList{"result_var", e};
        case 34:
            return QStringList{"0", "\"channel0\"", "false", e};
        case 35:
            return QStringList{"0", "false", e};
        case 36:
            return QStringList{"0", e, "0", "0", "errvar", e};
        case 37:
            return QStringList{"0", "500", "0", e, e, e, e, e, "errvar", e};
        // The atoms without a wizard of their own ask every value in the
        // substitution form.
        case 2: {
            // Row 2 (asynchronous request) gets two blanks, eight pairs of a value and the
            // direction "I", then handle, 0, INF and two blanks: 23 values in all. If the macro
            // asked for a different number of pairs, every later default would land on the wrong
            // parameter.
            QStringList values{e, e};
            for (int i = 0; i < 8; ++i) {
                values << e << "I";
            }
            return values << "handle"
                          << "0"
                          << "INF" << e << e;
        }
        case 3:
            return QStringList{"handle", e, e, e, e, e, e, e, e, "err_var", e, e};
        case 4:
            return QStringList{e, e, e, e, e, e, "err_var", e};
        case 5:
            return QStringList{e, "true", "result_var", e};
        case 6:
            return QStringList{e, "result_var", e};
        case 13:
            return QStringList{"0", "result_var", e};
        case 14:
            return QStringList{"timeout_var", e};
        case 19:
        case 20:
            return QStringList{e, e, e, "result_var", e};
        case 22:
            return QStringList{e, e, "INF", e, "err_var", e};
        case 25:
            return QStringList{"\"This module\"", e, e, e, e, "err_var", e};
        case 26:
            return QStringList{e, e, e, "err_var", e};
        default:
            break;
    }
    // Only indexes outside 0..38 and the four wizard rows reach this point.
    return std::nullopt;
}

namespace {

// Compares whole identifier-shaped words, wherever they stand in the text. For the name err, the
// code "err_var = 1" does not count, while "x = err;" does.
bool mentions(const QString& code, const QString& name) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = word.globalMatch(code); it.hasNext();) {
        if (it.next().captured() == name) {
            return true;
        }
    }
    return false;
}

bool isIdentifier(const QString& text) {
    // The pattern is anchored at both ends: "err_var" matches, "err var" and "1x" do not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(text).hasMatch();
}

}  // namespace

QString atomArgument(const QString& macro, const QString& parameter, const QString& value,
                     const QString& code) {
    static const QStringList textAtoms = {QStringLiteral("user-log"), QStringLiteral("output-text"),
                                          QStringLiteral("terminateservice")};
    // Only the message and text parameters of user-log, output-text and terminateservice are ever
    // quoted.
    const bool textParameter =
        parameter == QLatin1String("message") || parameter == QLatin1String("text");
    const QString trimmed = value.trimmed();
    // A blank value, a value already starting with a double quote, or a single identifier the
    // editor's code already uses is returned untrimmed, exactly as typed.
    if (!textParameter || !textAtoms.contains(macro) || trimmed.isEmpty() ||
        trimmed.startsWith(QLatin1Char('"')) ||
        (isIdentifier(trimmed) && mentions(code, trimmed))) {
        return value;
    }
    // Quotes inside a plain text are part of the message, not a literal.
    QString literal = trimmed;
    // Backslashes are doubled before quotes are escaped; in the other order, the backslash just
    // added before each quote would be doubled too.
    literal.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    literal.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + literal + QLatin1Char('"');
}

QString atomDeclaration(const QString& macro, const QString& parameter, const QString& value,
                        const QString& code) {
    // The atoms whose library text assigns the run-time call's int result to
    // the variable (name = ORVEN::call(...)).
    static const QStringList assigning = {QStringLiteral("rt-suspend"),
                                          QStringLiteral("send-message-local-channel"),
                                          QStringLiteral("blockrequests"),
                                          QStringLiteral("cleanpendantrequests"),
                                          QStringLiteral("criticalzonecreate"),
                                          QStringLiteral("criticalzonedestroy"),
                                          QStringLiteral("criticalzoneenter"),
                                          QStringLiteral("criticalzoneleave"),
                                          QStringLiteral("disable-menu"),
                                          QStringLiteral("enable-menu"),
                                          QStringLiteral("set-beta-handler"),
                                          QStringLiteral("remove-beta-handler"),
                                          QStringLiteral("set-timeoutcommunications"),
                                          QStringLiteral("shutdown-module")};
    // Only the error_var and result_var parameters of the listed atoms get a declaration, and only
    // when the value is one identifier absent from the code. A variable the user already declared,
    // or one a previous insertion declared, adds nothing. For rt-suspend with error_var set to
    // err_var, in code without that word, the result is "[[maybe_unused]] int err_var = 0;"
    // followed by a newline.
    const QString name = value.trimmed();
    if ((parameter != QLatin1String("error_var") && parameter != QLatin1String("result_var")) ||
        !assigning.contains(macro) || !isIdentifier(name) || mentions(code, name)) {
        return QString();
    }
    // Code that only assigns the result must not cost a warning on every
    // build ("set but not used").
    return "[[maybe_unused]] int " + name + " = 0;\n";
}

bool atomHasCommand(int row) {
    // The four wizard rows pass the first tests and every other row passes through atomDefaults,
    // so each of rows 0..38 gives true and any other index gives false. The module name plays no
    // part here, so it is left empty.
    return row == kRowRequest || row == kRowDynamicRequest || row == kRowSendBetaEvent ||
           row == kRowSendNotification || atomDefaults(row, QString()).has_value();
}

namespace {

// Names and captions are string literals, so the pointers the static tree keeps stay valid for the
// whole run.
AtomMenuNode menu(const char* name, const char* caption, std::vector<AtomMenuNode> children) {
    AtomMenuNode n{AtomMenuNode::Type::Menu, name, caption, -1, std::move(children)};
    return n;
}

// The index must lie in 0..38, because buildMenu indexes atomRows with it unchecked.
AtomMenuNode row(int r) {
    return AtomMenuNode{AtomMenuNode::Type::Row, nullptr, nullptr, r, {}};
}

AtomMenuNode separator() {
    return AtomMenuNode{AtomMenuNode::Type::Separator, nullptr, nullptr, -1, {}};
}

}  // namespace

// Each row sits in exactly one place, and prepareAssistant sets the enabled state of every row's
// action, so each row must appear in this tree. The Hardware Platform submenu has no children and
// shows empty.
const std::vector<AtomMenuNode>& atomMenuTree() {
    static const std::vector<AtomMenuNode> tree = {
        menu("menuass_comm", "Co&mmunications Platform",
             {
                 menu("menuass_servs", "&Services",
                      {row(0), row(1), row(2), row(3), separator(), row(4), separator(), row(5),
                       row(6), separator(), row(7)}),
                 menu("menuass_beta", "&Beta Events",
                      {row(19), row(20), separator(), row(21), row(22), separator(), row(23)}),
                 menu("menuass_notif", "&Notifications", {row(24)}),
                 menu("menuass_modinfo", "&Modules Info", {row(25)}),
                 menu("menuass_appinfo", "&Application Info", {row(26)}),
             }),
        menu(
            "menuass_exec", "E&xecution Platform",
            {
                menu("menuass_concurrency", "&Concurrency",
                     {menu("menuass_czones", "Critical &Zones",
                           {row(8), row(9), separator(), row(10), row(11), separator(), row(12)})}),
                menu("menuass_ipc", "&Inter-Process Communication",
                     {menu("menuass_localchannels", "&Local Channels",
                           {row(34), row(35), row(36), row(37)})}),
                menu("menuass_userinteraction", "&User Interaction", {row(29), row(30)}),
            }),
        menu("menuass_realtime", "Real-&Time Platform",
             {menu("menuass_timing", "&Timing",
                   {row(13), row(14), separator(), row(15), row(16), row(17), separator(),
                    row(18)})}),
        menu("menuass_faulttolerance", "&Fault-Tolerance Platform",
             {menu("menuass_errordiscovering", "&Error Discovering", {row(38)})}),
        menu("menuass_hardware", "&Hardware Platform", {}),
        menu("menuass_misc", "&Miscelaneous",
             {row(27), row(28), separator(), row(31), separator(), row(32), row(33)}),
    };
    return tree;
}

}  // namespace orven::designer
