/*
 * Builds the four colour themes and keeps track of which one is active. Each theme constructor
 * fills the fields inherited from KovraThemeAbstract and passes a table of colours to
 * build_palette, which turns it into a QPalette. The registry creates one object of each theme on
 * first use and owns them until the process ends, so the pointers handed out by get, and the one
 * CurrentTheme holds, stay valid. A switch runs in steps: next_theme_id picks an id, get turns it
 * into a theme, and set_theme makes that theme current. The last two functions stand apart from
 * the themes and work only on the palette or text they are given.
 */
#include "ui/palettes.h"

#include <QRegularExpression>

namespace {

// The colours of a theme's palette by role, for every colour group; the disabled group then gets
// four of its own.
struct PaletteColours
{
    // The themes fill this struct with designated initialisers, which must follow the order of
    // declaration, so moving a field here means moving it in all four constructors. A field left
    // out there still compiles and puts an invalid QColor into the palette.
    QColor window, window_text, base, alternate_base, tool_tip_base, tool_tip_text, placeholder_text, text;
    QColor button, button_text, bright_text, light, midlight, mid, dark, shadow;
    QColor highlight, highlighted_text, link, link_visited;
    struct Disabled
    {
        // These four replace the general colours of the same roles in the disabled group; every
        // other role looks the same whether a widget is enabled or not.
        QColor button_text, window_text, text, light;
    } disabled;
};

// Works in two passes: first each role for all groups, then the four exceptions of the disabled
// group. A role added to PaletteColours has no effect until it is also set here.
QPalette build_palette(const PaletteColours &c)
{
    QPalette palette;
    // setColor without a group writes the active, inactive and disabled groups at once.
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.window_text);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternate_base);
    palette.setColor(QPalette::ToolTipBase, c.tool_tip_base);
    palette.setColor(QPalette::ToolTipText, c.tool_tip_text);
    palette.setColor(QPalette::PlaceholderText, c.placeholder_text);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.button);
    palette.setColor(QPalette::ButtonText, c.button_text);
    palette.setColor(QPalette::BrightText, c.bright_text);
    palette.setColor(QPalette::Light, c.light);
    palette.setColor(QPalette::Midlight, c.midlight);
    palette.setColor(QPalette::Mid, c.mid);
    palette.setColor(QPalette::Dark, c.dark);
    palette.setColor(QPalette::Shadow, c.shadow);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, c.highlighted_text);
    palette.setColor(QPalette::Link, c.link);
    palette.setColor(QPalette::LinkVisited, c.link_visited);
    // These calls must stay after the general ones, which would otherwise overwrite them. In the
    // dark normal theme Text is first 230, 230, 230 in all groups, then becomes 127, 127, 127 in
    // the disabled group alone.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, c.disabled.button_text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c.disabled.window_text);
    palette.setColor(QPalette::Disabled, QPalette::Text, c.disabled.text);
    palette.setColor(QPalette::Disabled, QPalette::Light, c.disabled.light);
    return palette;
}

} // namespace

// Looks the name up in a table of member pointers, not of colours, so one table serves all themes
// and the colours come from the object the call is made on. Names are case-sensitive. Active has
// no counterpart for selected rows, so "Active_HL" gives nothing. A new pair needs an entry here
// as well as its field, or it cannot be found by name.
std::optional<ColorTuple> KovraThemeAbstract::color_pair(const QString &name) const
{
    // Asked for every coloured cell a view paints or measures: made once, not at each call.
    static const QHash<QString, ColorTuple KovraThemeAbstract::*> pairs = {
        {QStringLiteral("Active"), &KovraThemeAbstract::Active},
        {QStringLiteral("AdS"), &KovraThemeAbstract::AdS},
        {QStringLiteral("OK"), &KovraThemeAbstract::OK},
        {QStringLiteral("DQ"), &KovraThemeAbstract::DQ},
        {QStringLiteral("NiZ"), &KovraThemeAbstract::NiZ},
        {QStringLiteral("NaS"), &KovraThemeAbstract::NaS},
        {QStringLiteral("Ready"), &KovraThemeAbstract::Ready},
        {QStringLiteral("Multiple"), &KovraThemeAbstract::Multiple},
        {QStringLiteral("AdS_HL"), &KovraThemeAbstract::AdS_HL},
        {QStringLiteral("OK_HL"), &KovraThemeAbstract::OK_HL},
        {QStringLiteral("DQ_HL"), &KovraThemeAbstract::DQ_HL},
        {QStringLiteral("NiZ_HL"), &KovraThemeAbstract::NiZ_HL},
        {QStringLiteral("NaS_HL"), &KovraThemeAbstract::NaS_HL},
        {QStringLiteral("Ready_HL"), &KovraThemeAbstract::Ready_HL},
        {QStringLiteral("Multiple_HL"), &KovraThemeAbstract::Multiple_HL}};
    const auto pair = pairs.constFind(name);
    if (pair == pairs.cend())
        return std::nullopt;
    // Applies the member pointer to this theme: "OK" yields a background of 38, 48, 117 in the
    // dark normal theme and 202, 215, 255 in the light normal one.
    return this->*pair.value();
}

// The id must equal the key the registry files the theme under, because next_theme_id steps on
// from the id of the current theme. STATUS_WARN, STATUS_NOTICE and STATUS_OK are not set here and
// keep the values of the base class, as in the other themes.
DarkNormalTheme::DarkNormalTheme()
{
    id = 1;
    dark = true;
    RED = QColor(171, 10, 10);
    WHITE = QColor(230, 230, 230);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    // Active and AdS are separate fields with equal colours in each theme, so a change to one does
    // not reach the other.
    Active = ColorTuple(QColor(5, 92, 0), QColor(230, 230, 230));
    AdS = ColorTuple(QColor(5, 92, 0), QColor(230, 230, 230));
    OK = ColorTuple(QColor(38, 48, 117), QColor(230, 230, 230));
    DQ = ColorTuple(QColor(135, 43, 43), QColor(230, 230, 230));
    NaS = ColorTuple(QColor(82, 82, 82), QColor(230, 230, 230));
    NiZ = ColorTuple(QColor(78, 0, 92), QColor(230, 230, 230));
    Ready = ColorTuple(QColor(111, 111, 0), QColor(230, 230, 230));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    // The pairs for selected rows share the palette's highlight as background, 25, 77, 130, and
    // tell the states apart by text colour. Multiple_HL is the exception: it equals Multiple, so
    // such a cell looks the same selected or not.
    AdS_HL = ColorTuple(QColor(25, 77, 130), QColor(24, 224, 0));
    OK_HL = ColorTuple(QColor(25, 77, 130), QColor(174, 203, 255));
    DQ_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 105, 105));
    NaS_HL = ColorTuple(QColor(25, 77, 130), QColor(158, 158, 158));
    NiZ_HL = ColorTuple(QColor(25, 77, 130), QColor(235, 125, 255));
    Ready_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 255, 66));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    // The style sheets repeat colours as text: this background is the palette's window colour, and
    // Ready_Style repeats the Ready pair. Nothing links them, so a new colour has to be entered in
    // both places.
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(53, 53, 53); color: white;");
    Ready_Style = QStringLiteral("background-color: rgb(111, 111, 0); color: rgb(230, 230, 230);");
    palette = build_palette({
        .window = QColor(53, 53, 53),
        .window_text = QColor(230, 230, 230),
        .base = QColor(30, 30, 30),
        .alternate_base = QColor(33, 33, 33),
        .tool_tip_base = QColor(90, 90, 90),
        .tool_tip_text = QColor(200, 200, 200),
        .placeholder_text = QColor(127, 127, 127),
        .text = QColor(230, 230, 230),
        .button = QColor(53, 53, 53),
        .button_text = QColor(230, 230, 230),
        .bright_text = QColor(193, 77, 77),
        .light = QColor(70, 70, 70),
        .midlight = QColor(60, 60, 60),
        .mid = QColor(45, 45, 45),
        .dark = QColor(35, 35, 35),
        .shadow = QColor(20, 20, 20),
        .highlight = QColor(25, 77, 130),
        .highlighted_text = QColor(230, 230, 230),
        .link = QColor(156, 195, 255),
        .link_visited = QColor(156, 195, 255),
        .disabled = {
            .button_text = QColor(127, 127, 127),
            .window_text = QColor(127, 127, 127),
            .text = QColor(127, 127, 127),
            .light = QColor(53, 53, 53),
        },
    });
}

// Most state pairs here put black text on a pale background; NiZ keeps its dark violet and
// therefore takes white text.
DarkExtremeContrastTheme::DarkExtremeContrastTheme()
{
    id = 2;
    dark = true;
    RED = QColor(220, 10, 10);
    WHITE = QColor(255, 255, 255);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    Active = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    AdS = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    OK = ColorTuple(QColor(202, 215, 255), QColor(0, 0, 0));
    DQ = ColorTuple(QColor(255, 150, 150), QColor(0, 0, 0));
    NaS = ColorTuple(QColor(200, 200, 200), QColor(0, 0, 0));
    NiZ = ColorTuple(QColor(78, 0, 92), QColor(255, 255, 255));
    Ready = ColorTuple(QColor(255, 240, 150), QColor(0, 0, 0));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    // The background of the selected pairs is the one of the dark normal theme, not this palette's
    // own highlight of 0, 28, 115, so the two are changed independently.
    AdS_HL = ColorTuple(QColor(25, 77, 130), QColor(5, 255, 5));
    OK_HL = ColorTuple(QColor(25, 77, 130), QColor(184, 201, 255));
    DQ_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 105, 105));
    NaS_HL = ColorTuple(QColor(25, 77, 130), QColor(188, 188, 188));
    NiZ_HL = ColorTuple(QColor(25, 77, 130), QColor(235, 125, 255));
    Ready_HL = ColorTuple(QColor(25, 77, 130), QColor(255, 255, 60));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(30,30,30); color: white;");
    Ready_Style = QStringLiteral("background-color: rgb(255, 240, 150); color: rgb(0, 0, 0);");
    palette = build_palette({
        .window = QColor(30, 30, 30),
        .window_text = QColor(255, 255, 255),
        .base = QColor(0, 0, 0),
        .alternate_base = QColor(33, 33, 33),
        .tool_tip_base = QColor(50, 50, 50),
        .tool_tip_text = QColor(240, 240, 240),
        .placeholder_text = QColor(220, 220, 220),
        .text = QColor(255, 255, 255),
        .button = QColor(33, 33, 33),
        .button_text = QColor(255, 255, 255),
        .bright_text = QColor(213, 27, 27),
        .light = QColor(100, 100, 100),
        .midlight = QColor(80, 80, 80),
        .mid = QColor(35, 35, 35),
        .dark = QColor(15, 15, 15),
        .shadow = QColor(0, 0, 0),
        .highlight = QColor(0, 28, 115),
        .highlighted_text = QColor(255, 255, 255),
        .link = QColor(156, 195, 255),
        .link_visited = QColor(156, 195, 255),
        .disabled = {
            .button_text = QColor(127, 127, 127),
            .window_text = QColor(127, 127, 127),
            .text = QColor(127, 127, 127),
            .light = QColor(53, 53, 53),
        },
    });
}

// This is the theme CurrentTheme falls back to while none has been set, and the one a system
// default request leads to on a light system.
LightNormalTheme::LightNormalTheme()
{
    id = 3;
    dark = false;
    RED = QColor(255, 0, 0);
    WHITE = QColor(255, 255, 255);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    Active = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    AdS = ColorTuple(QColor(189, 235, 139), QColor(0, 0, 0));
    OK = ColorTuple(QColor(202, 215, 255), QColor(0, 0, 0));
    DQ = ColorTuple(QColor(255, 150, 150), QColor(0, 0, 0));
    NaS = ColorTuple(QColor(200, 200, 200), QColor(0, 0, 0));
    NiZ = ColorTuple(QColor(205, 171, 235), QColor(0, 0, 0));
    Ready = ColorTuple(QColor(255, 240, 150), QColor(0, 0, 0));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    // As in the dark normal theme, the background equals the palette's highlight, here 132, 158,
    // 107, and has to follow it when that changes.
    AdS_HL = ColorTuple(QColor(132, 158, 107), QColor(75, 253, 48));
    OK_HL = ColorTuple(QColor(132, 158, 107), QColor(0, 34, 138));
    DQ_HL = ColorTuple(QColor(132, 158, 107), QColor(209, 0, 0));
    NaS_HL = ColorTuple(QColor(132, 158, 107), QColor(79, 79, 79));
    NiZ_HL = ColorTuple(QColor(132, 158, 107), QColor(103, 8, 185));
    Ready_HL = ColorTuple(QColor(132, 158, 107), QColor(255, 255, 25));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(217,217,217); color: black;");
    Ready_Style = QStringLiteral("background-color: rgb(255, 240, 150); color: rgb(0, 0, 0);");
    palette = build_palette({
        .window = QColor(217, 217, 217),
        .window_text = QColor(0, 0, 0),
        .base = QColor(227, 227, 227),
        .alternate_base = QColor(207, 207, 207),
        .tool_tip_base = QColor(255, 255, 220),
        .tool_tip_text = QColor(0, 0, 0),
        .placeholder_text = QColor(100, 100, 100),
        .text = QColor(0, 0, 0),
        .button = QColor(207, 207, 207),
        .button_text = QColor(0, 0, 0),
        .bright_text = QColor(255, 255, 255),
        .light = QColor(255, 255, 255),
        .midlight = QColor(255, 255, 255),
        .mid = QColor(255, 255, 255),
        .dark = QColor(199, 199, 199),
        .shadow = QColor(11, 11, 11),
        .highlight = QColor(132, 158, 107),
        .highlighted_text = QColor(255, 255, 255),
        .link = QColor(0, 0, 100),
        .link_visited = QColor(0, 0, 100),
        .disabled = {
            .button_text = QColor(128, 128, 128),
            .window_text = QColor(128, 128, 128),
            .text = QColor(128, 128, 128),
            .light = QColor(255, 255, 255),
        },
    });
}

// The one theme whose visited links differ from unvisited ones: link is 0, 0, 255 and link_visited
// 255, 0, 255.
LightExtremeContrastTheme::LightExtremeContrastTheme()
{
    id = 4;
    dark = false;
    RED = QColor(255, 0, 0);
    WHITE = QColor(255, 255, 255);
    LIGHT_GRAY = QColor(127, 127, 127);
    BLACK = QColor(0, 0, 0);
    Active = ColorTuple(QColor(178, 255, 100), QColor(0, 0, 0));
    AdS = ColorTuple(QColor(178, 255, 100), QColor(0, 0, 0));
    OK = ColorTuple(QColor(179, 197, 252), QColor(0, 0, 0));
    DQ = ColorTuple(QColor(255, 120, 120), QColor(0, 0, 0));
    NaS = ColorTuple(QColor(200, 200, 200), QColor(0, 0, 0));
    NiZ = ColorTuple(QColor(193, 135, 245), QColor(0, 0, 0));
    Ready = ColorTuple(QColor(235, 235, 0), QColor(0, 0, 0));
    Multiple = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    AdS_HL = ColorTuple(QColor(29, 50, 122), QColor(35, 247, 2));
    OK_HL = ColorTuple(QColor(29, 50, 122), QColor(179, 197, 255));
    DQ_HL = ColorTuple(QColor(29, 50, 122), QColor(255, 97, 97));
    NaS_HL = ColorTuple(QColor(29, 50, 122), QColor(169, 169, 169));
    NiZ_HL = ColorTuple(QColor(29, 50, 122), QColor(193, 135, 245));
    Ready_HL = ColorTuple(QColor(29, 50, 122), QColor(255, 255, 50));
    Multiple_HL = ColorTuple(QColor(255, 0, 255), QColor(0, 0, 0));
    STATUS_DEFAULT = QStringLiteral("background-color: rgb(240,240,240); color: black;");
    // Ready_Style has a yellow of its own here, 240, 220, 30, while the Ready pair uses 235, 235,
    // 0.
    Ready_Style = QStringLiteral("background-color: rgb(240, 220, 30); color: rgb(0, 0, 0);");
    palette = build_palette({
        .window = QColor(240, 240, 240),
        .window_text = QColor(0, 0, 0),
        .base = QColor(255, 255, 255),
        .alternate_base = QColor(200, 200, 200),
        .tool_tip_base = QColor(255, 255, 220),
        .tool_tip_text = QColor(0, 0, 0),
        .placeholder_text = QColor(50, 50, 50),
        .text = QColor(0, 0, 0),
        .button = QColor(255, 255, 255),
        .button_text = QColor(0, 0, 0),
        .bright_text = QColor(255, 255, 255),
        .light = QColor(255, 255, 255),
        .midlight = QColor(255, 255, 255),
        .mid = QColor(100, 100, 100),
        .dark = QColor(50, 50, 50),
        .shadow = QColor(0, 0, 0),
        .highlight = QColor(29, 50, 122),
        .highlighted_text = QColor(255, 255, 255),
        .link = QColor(0, 0, 255),
        .link_visited = QColor(255, 0, 255),
        .disabled = {
            .button_text = QColor(105, 105, 105),
            .window_text = QColor(105, 105, 105),
            .text = QColor(105, 105, 105),
            .light = QColor(255, 255, 255),
        },
    });
}

namespace KovraThemes {

namespace {
// A static inside the function is built on the first call and only once, even if several threads
// arrive together, and does not depend on the order in which globals are initialised.
const std::map<int, std::unique_ptr<KovraThemeAbstract>> &registry()
{
    static const std::map<int, std::unique_ptr<KovraThemeAbstract>> themes = [] {
        // Filled step by step in a lambda because an initialiser list would have to copy its
        // elements, and unique_ptr cannot be copied.
        std::map<int, std::unique_ptr<KovraThemeAbstract>> m;
        // Each key must match the id the constructor sets. emplace ignores a key already present,
        // so a second theme under the same id would be dropped without an error.
        m.emplace(KovraTheme::DARK_NORMAL, std::make_unique<DarkNormalTheme>());
        m.emplace(KovraTheme::DARK_EXTREME, std::make_unique<DarkExtremeContrastTheme>());
        m.emplace(KovraTheme::LIGHT_NORMAL, std::make_unique<LightNormalTheme>());
        m.emplace(KovraTheme::LIGHT_EXTREME, std::make_unique<LightExtremeContrastTheme>());
        return m;
    }();
    return themes;
}
} // namespace

// Gives null for an unknown id, and that includes SYSTEM_DEFAULT: 0 is a request to be resolved by
// next_theme_id, not a theme. The registry keeps ownership, so callers must not delete the result.
const KovraThemeAbstract *get(int id)
{
    const auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second.get();
}

// False for SYSTEM_DEFAULT too, so a stored choice of 0 has to be handled before asking here.
bool contains(int id)
{
    return registry().count(id) > 0;
}

} // namespace KovraThemes

// Null means that no theme has been chosen or read yet; theme() then fills it in.
const KovraThemeAbstract *CurrentTheme::s_theme = nullptr;
bool CurrentTheme::s_system_dark = false;

// The fallback is stored, so later calls return the same object until set_theme replaces it. The
// dereference relies on LIGHT_NORMAL being in the registry.
const KovraThemeAbstract &CurrentTheme::theme()
{
    if (!s_theme)
        s_theme = KovraThemes::get(KovraTheme::LIGHT_NORMAL);
    return *s_theme;
}

// Keeps the address and not a copy, so the theme must outlive its use as the current one, as the
// registry's objects do. Only the pointer changes: putting the palette into the application and
// repainting are left to the caller.
void CurrentTheme::set_theme(const KovraThemeAbstract &theme)
{
    s_theme = &theme;
}

bool CurrentTheme::system_dark()
{
    return s_system_dark;
}

// Storing the flag switches no theme; next_theme_id does not read it either but takes the value as
// an argument.
void CurrentTheme::set_system_dark(bool dark)
{
    s_system_dark = dark;
}

// The result is an id from 1 to 4, so get finds a theme for it. With a request, the current theme
// plays no part; without one, each test asks whether the current theme is the predecessor of the
// one it returns.
int next_theme_id(std::optional<int> requested, const KovraThemeAbstract &current, bool system_dark)
{
    // Resolved first, so that the tests below see a real theme id: 0 becomes 1 on a dark system
    // and 3 on a light one.
    if (requested && *requested == KovraTheme::SYSTEM_DEFAULT)
        requested = system_dark ? KovraTheme::DARK_NORMAL : KovraTheme::LIGHT_NORMAL;
    const int currentId = current.id;
    // The conditional keeps the two cases apart. With request 2 and current theme 1, this compares
    // 2 with 3 and moves on; testing the current id as well would wrongly lead to 3. Without a
    // request, current theme 1 gives 3 here.
    if (requested ? *requested == KovraTheme::LIGHT_NORMAL : currentId == KovraTheme::DARK_NORMAL)
        return KovraTheme::LIGHT_NORMAL;
    if (requested ? *requested == KovraTheme::LIGHT_EXTREME : currentId == KovraTheme::LIGHT_NORMAL)
        return KovraTheme::LIGHT_EXTREME;
    if (requested ? *requested == KovraTheme::DARK_EXTREME : currentId == KovraTheme::LIGHT_EXTREME)
        return KovraTheme::DARK_EXTREME;
    // Reached by request 1 and by a step on from theme 2, which closes the cycle. It also catches
    // unknown ids: request 7 ends here too.
    return KovraTheme::DARK_NORMAL;
}

bool palette_is_dark(const QPalette &palette)
{
    // Lightness runs from 0 to 255 and 128 already counts as light. The window colours of the
    // themes lie well to either side: 53 and 30 are dark, 217 and 240 light.
    return palette.color(QPalette::Window).lightness() < 128;
}

// The replacement has the same form the pattern looks for, so a text already rewritten can be
// rewritten again at the next theme change. With the colour 0, 0, 100, "color: rgb(156, 195, 255)"
// becomes "color: rgb(0, 0, 100)". Alpha is not carried over.
QString rewrite_link_colours(const QString &text, const QColor &color)
{
    // Compiled once and reused. The single blanks after the colon and the commas are part of the
    // match, and "rgba(" does not match.
    static const QRegularExpression inlineColour(QStringLiteral("color: rgb\\(\\d*, \\d*, \\d*\\)"));
    const QString replacement =
        QStringLiteral("color: rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue());
    // replace works in place, so it is given a copy and the caller's text stays unchanged.
    QString result = text;
    result.replace(inlineColour, replacement);
    return result;
}
