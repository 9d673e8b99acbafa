// SPDX-License-Identifier: GPL-3.0-or-later
#include "appearance/desktoplook.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Tarvolin {

namespace {

// Reads the property from its start, in the byte order its first byte names.
class PropertyReader
{
public:
    // Keeps a reference to the data, so the property must outlive the reader; a temporary must not
    // be passed.
    explicit PropertyReader(const QByteArray &data)
        : m_data(data)
    {}

    // Must run before any card16 or card32, which depend on m_bigEndian. It consumes four bytes: 0
    // for little-endian or 1 for big-endian, then three that are skipped. Any other first byte
    // fails.
    bool setByteOrder()
    {
        const std::optional<quint8> order = card8();
        if (!order || *order > 1 || !skip(3))
            return false;
        m_bigEndian = *order == 1;
        return true;
    }

    std::optional<quint8> card8()
    {
        if (remaining() < 1)
            return std::nullopt;
        return static_cast<quint8>(m_data.at(m_offset++));
    }

    // When too few bytes remain, these return nothing and leave the offset where it was.
    std::optional<quint16> card16() { return number<quint16>(); }
    std::optional<quint32> card32() { return number<quint32>(); }

    // length bytes, then the padding to the next multiple of four.
    std::optional<QByteArray> padded(quint32 length)
    {
        // A length of 5 gives (5 + 3) / 4 * 4 = 8: five bytes are returned and eight passed over.
        // Widening to qsizetype before adding keeps a huge 32-bit length from wrapping to a small
        // one where qsizetype has 64 bits.
        const qsizetype whole = (qsizetype(length) + 3) / 4 * 4;
        if (remaining() < whole)
            return std::nullopt;
        QByteArray bytes = m_data.mid(m_offset, qsizetype(length));
        m_offset += whole;
        return bytes;
    }

    bool skip(qsizetype bytes)
    {
        if (remaining() < bytes)
            return false;
        m_offset += bytes;
        return true;
    }

    qsizetype remaining() const { return m_data.size() - m_offset; }

private:
    template <typename T>
    std::optional<T> number()
    {
        if (remaining() < qsizetype(sizeof(T)))
            return std::nullopt;
        T value;
        // Copied rather than read through a cast pointer, because the bytes need not be aligned
        // for T.
        std::memcpy(&value, m_data.constData() + m_offset, sizeof(T));
        m_offset += qsizetype(sizeof(T));
        return m_bigEndian ? qFromBigEndian(value) : qFromLittleEndian(value);
    }

    const QByteArray &m_data;
    qsizetype m_offset = 0;
    bool m_bigEndian = false;
};

// These numbers are compared with the type byte in the property, so they are part of the data
// format and cannot be renumbered.
enum SettingType : quint8 { Integer = 0, String = 1, Color = 2 };

// Consumes exactly one value, leaving the reader at the next setting. An unknown type has no known
// length, so nothing after it could be located; the empty result makes parseXSettings give up.
std::optional<XSetting> readValue(PropertyReader &reader, quint8 type)
{
    switch (type) {
    case Integer:
        // The 32 bits are reinterpreted as signed: 0xFFFFFFFF becomes -1.
        if (const std::optional<quint32> value = reader.card32())
            return XSetting(static_cast<qint32>(*value));
        return std::nullopt;
    case String: {
        const std::optional<quint32> length = reader.card32();
        if (!length)
            return std::nullopt;
        if (std::optional<QByteArray> text = reader.padded(*length))
            return XSetting(std::move(*text));
        return std::nullopt;
    }
    case Color: {
        quint16 channels[4];
        for (quint16 &channel : channels) {
            const std::optional<quint16> value = reader.card16();
            if (!value)
                return std::nullopt;
            channel = *value;
        }
        return XSetting(QColor::fromRgba64(channels[0], channels[1], channels[2], channels[3]));
    }
    default:
        return std::nullopt;
    }
}

// The GTK setting behind each XSETTINGS name the look uses.
struct SettingName
{
    const char *desktop;
    const char *gtk;
};
// A name without a row here can come only from the files, since desktopValue finds nothing for it.
constexpr SettingName SettingNames[] = {
    {"Gtk/FontName", "gtk-font-name"},
    {"Net/ThemeName", "gtk-theme-name"},
    {"Net/IconThemeName", "gtk-icon-theme-name"},
    {"Gtk/FallbackIconTheme", "gtk-fallback-icon-theme"},
    {"Net/CursorBlinkTime", "gtk-cursor-blink-time"},
    {"Net/DoubleClickTime", "gtk-double-click-time"},
    {"Net/DndDragThreshold", "gtk-dnd-drag-threshold"},
};

// The settings as GTK sees them: each from the desktop, else from the first file that
// has it. A desktop value of the wrong type counts as missing, as in GTK.
class GtkSettings
{
public:
    // Both arguments are kept by reference and must outlive this object. The order of files is
    // their priority, first to last.
    GtkSettings(const XSettings &desktop, const QList<QHash<QByteArray, QByteArray>> &files)
        : m_desktop(desktop)
        , m_files(files)
    {}

    // A desktop string wins even when it is empty; the files are consulted only if it is missing
    // or not a string.
    std::optional<QString> text(const char *gtkName) const
    {
        if (const XSetting *value = desktopValue(gtkName))
            if (const auto *bytes = std::get_if<QByteArray>(value))
                return QString::fromUtf8(*bytes);
        if (const std::optional<QByteArray> value = fileValue(gtkName))
            return QString::fromUtf8(*value);
        return std::nullopt;
    }

    // Only the first file holding the name counts. If it says "abc" and a later file says "500",
    // the result is still empty and the caller's default applies.
    std::optional<int> integer(const char *gtkName) const
    {
        if (const XSetting *value = desktopValue(gtkName))
            if (const auto *number = std::get_if<qint32>(value))
                return *number;
        if (const std::optional<QByteArray> value = fileValue(gtkName)) {
            bool ok = false;
            const int number = value->toInt(&ok);
            if (ok)
                return number;
        }
        return std::nullopt;
    }

    // Looks only in the files. "1" and "true" in any letter case count as set; a missing name or
    // any other text is false, and "0" in an earlier file hides "1" in a later one.
    bool flag(const char *gtkName) const
    {
        const std::optional<QByteArray> value = fileValue(gtkName);
        return value && (*value == "1" || value->compare("true", Qt::CaseInsensitive) == 0);
    }

private:
    // The pointer leads into the caller's settings and is valid only while they stay unchanged.
    const XSetting *desktopValue(const char *gtkName) const
    {
        for (const SettingName &name : SettingNames) {
            if (std::strcmp(name.gtk, gtkName) == 0) {
                const auto found = m_desktop.constFind(QByteArray(name.desktop));
                return found == m_desktop.cend() ? nullptr : &found.value();
            }
        }
        return nullptr;
    }

    std::optional<QByteArray> fileValue(const char *gtkName) const
    {
        for (const QHash<QByteArray, QByteArray> &file : m_files) {
            const auto found = file.constFind(QByteArray(gtkName));
            if (found != file.cend())
                return found.value();
        }
        return std::nullopt;
    }

    const XSettings &m_desktop;
    const QList<QHash<QByteArray, QByteArray>> &m_files;
};

// "Adwaita-dark" is dark by its ending, and "Adwaita" with the variant "dark" by its variant;
// "Adwaita-darker" is neither.
bool isDarkTheme(const QString &name, const QString &variant)
{
    return variant.compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0 ||
           name.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive);
}

} // namespace

// All or nothing: a truncated field or an unknown type discards every setting already read. A
// count of zero gives an empty but valid result, a repeated name keeps its last value, and bytes
// after the last setting are ignored.
std::optional<XSettings> parseXSettings(const QByteArray &property)
{
    PropertyReader reader(property);
    if (!reader.setByteOrder() || !reader.card32())
        return std::nullopt;
    // The smallest setting has a type byte, a skipped byte, a two-byte name length, an empty name,
    // a four-byte number and a four-byte value: 12 in all. With 40 bytes left, a count of 3 passes
    // and 4 is refused.
    const std::optional<quint32> count = reader.card32();
    // Each setting takes at least 12 bytes: a larger count is not this property.
    if (!count || *count > quint32(reader.remaining() / 12))
        return std::nullopt;
    XSettings settings;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint8> type = reader.card8();
        if (!type || !reader.skip(1))
            return std::nullopt;
        const std::optional<quint16> nameLength = reader.card16();
        if (!nameLength)
            return std::nullopt;
        const std::optional<QByteArray> name = reader.padded(*nameLength);
        // The 32-bit number after the name is read only to move past it.
        if (!name || !reader.card32())
            return std::nullopt;
        std::optional<XSetting> value = readValue(reader, *type);
        if (!value)
            return std::nullopt;
        settings.insert(*name, std::move(*value));
    }
    return settings;
}

// Keeps only lines under a header reading exactly "[Settings]"; any other header ends the section.
// Trimming also removes the carriage return of CRLF files. A key given twice keeps its last value.
QHash<QByteArray, QByteArray> parseGtkSettingsIni(const QByteArray &file)
{
    QHash<QByteArray, QByteArray> settings;
    bool inSettings = false;
    for (const QByteArray &rawLine : file.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            inSettings = line == "[Settings]";
            continue;
        }
        // Splits at the first equals sign, so later ones stay in the value. The index is -1
        // without a sign and 0 with an empty key; both are skipped.
        const qsizetype equals = line.indexOf('=');
        if (!inSettings || equals <= 0)
            continue;
        settings.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return settings;
}

// Each field starts at its DesktopLook default, and a setting found nowhere leaves it so, except
// the fallback icon theme, which becomes empty.
DesktopLook desktopLook(const XSettings &desktop,
                        const QList<QHash<QByteArray, QByteArray>> &settingsFiles,
                        const QByteArray &gtkThemeVariable)
{
    const GtkSettings settings(desktop, settingsFiles);
    DesktopLook look;
    look.fontName = settings.text("gtk-font-name").value_or(look.fontName);
    look.iconTheme = settings.text("gtk-icon-theme-name").value_or(look.iconTheme);
    look.fallbackIconTheme = settings.text("gtk-fallback-icon-theme").value_or(QString());
    // Within the bounds GTK holds each setting to.
    look.cursorFlashTime =
        std::max(100, settings.integer("gtk-cursor-blink-time").value_or(look.cursorFlashTime));
    // The limit applies to defaults and read values alike: -5 becomes 0 here, while a blink time
    // of 50 is raised to 100 and a drag threshold of 0 to 1.
    look.doubleClickInterval =
        std::max(0, settings.integer("gtk-double-click-time").value_or(look.doubleClickInterval));
    look.startDragDistance =
        std::max(1, settings.integer("gtk-dnd-drag-threshold").value_or(look.startDragDistance));
    // GTK_THEME names the theme and its variant outright; without it the settings name
    // the theme, and a program may ask for the dark variant.
    if (!gtkThemeVariable.isEmpty()) {
        // "Adwaita:dark" splits into "Adwaita" and "dark". In this branch the files' dark
        // preference is not consulted, so plain "Adwaita" gives a light look even if they ask for
        // dark.
        const QString theme = QString::fromUtf8(gtkThemeVariable);
        const qsizetype colon = theme.indexOf(u':');
        look.dark = colon < 0 ? isDarkTheme(theme, QString())
                              : isDarkTheme(theme.left(colon), theme.mid(colon + 1));
    } else {
        // Either a dark theme name or the flag is enough. The fallback name is a light one, so
        // without any settings the look is light.
        look.dark = isDarkTheme(settings.text("gtk-theme-name").value_or(QStringLiteral("Adwaita")),
                                QString()) ||
                    settings.flag("gtk-application-prefer-dark-theme");
    }
    return look;
}

// "Noto Sans 10.5" gives the family "Noto Sans" at 10 points, the fraction being cut off. Without
// a space the split is -1: the whole text becomes the family, and the size normally reads as 0,
// for which QFont uses its own default.
QFont desktopFont(const QString &fontName)
{
    const qsizetype split = fontName.lastIndexOf(u' ');
    const float size = QStringView(fontName).mid(split + 1).toFloat();
    return QFont(fontName.left(split), static_cast<int>(size));
}

QPalette darkDesktopPalette()
{
    // Active and inactive, then disabled, role by role as QPalette numbers them.
    struct Role
    {
        QPalette::ColorRole role;
        QRgb normal;
        QRgb disabled;
    };
    // The loop names each role explicitly, so row order has no effect on the result. A role
    // without a row keeps the colour of a default-constructed QPalette.
    static constexpr Role Roles[] = {
        {QPalette::WindowText, 0xf0f0f0, 0x828282},
        {QPalette::Button, 0x323232, 0x323232},
        {QPalette::Light, 0x4b4b4b, 0x4b4b4b},
        {QPalette::Midlight, 0x2a2a2a, 0x2a2a2a},
        {QPalette::Dark, 0x212121, 0xbebebe},
        {QPalette::Mid, 0x262626, 0x262626},
        {QPalette::Text, 0xf0f0f0, 0x828282},
        {QPalette::BrightText, 0x4b4b4b, 0x4b4b4b},
        {QPalette::ButtonText, 0xf0f0f0, 0x828282},
        {QPalette::Base, 0x242424, 0x323232},
        {QPalette::Window, 0x323232, 0x323232},
        {QPalette::Shadow, 0x191919, 0x252525},
        {QPalette::Highlight, 0x308cc6, 0x919191},
        {QPalette::HighlightedText, 0xf0f0f0, 0xf0f0f0},
        {QPalette::Link, 0x308cc6, 0x308cc6},
        {QPalette::LinkVisited, 0xff00ff, 0xff00ff},
        {QPalette::AlternateBase, 0x2b2b2b, 0x2b2b2b},
        {QPalette::NoRole, 0x000000, 0x000000},
        {QPalette::ToolTipBase, 0xffffdc, 0xffffdc},
        {QPalette::ToolTipText, 0x000000, 0x000000},
        {QPalette::PlaceholderText, 0xf0f0f0, 0xf0f0f0},
    };
    QPalette palette;
    // QColor built from a QRgb ignores the alpha byte, so these values come out opaque although
    // their top byte is zero.
    for (const Role &role : Roles) {
        palette.setColor(QPalette::Active, role.role, QColor(role.normal));
        palette.setColor(QPalette::Inactive, role.role, QColor(role.normal));
        palette.setColor(QPalette::Disabled, role.role, QColor(role.disabled));
    }
    return palette;
}

} // namespace Tarvolin
