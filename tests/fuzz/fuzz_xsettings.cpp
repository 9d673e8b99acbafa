// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's settings property and GTK's settings.ini, on any bytes. A property that
// reads is written again setting by setting and reads back the same; every name and
// string it gives was in the bytes; whatever the settings, the look stays within GTK's
// bounds.
#include "appearance/desktoplook.h"
#include "fuzz/fuzzsupport.h"

#include <QtEndian>

using namespace Tarvolin;

namespace {

// Pads to the next multiple of four with zeros. The outer "% 4" keeps a length that already fits
// from gaining four more: 5 bytes get 3 zeros, 8 get none.
void padded(QByteArray &out, const QByteArray &bytes)
{
    out.append(bytes);
    out.append((4 - bytes.size() % 4) % 4, '\0');
}

void card16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void card32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Serializes parsed settings in the XSETTINGS layout, so that parseXSettings can read them again.
QByteArray written(const XSettings &settings)
{
    // A first byte of 0 declares little-endian order, which card16 and card32 must therefore
    // write; three unused bytes follow, then the serial and the count.
    QByteArray out(4, '\0');
    card32(out, 0);
    card32(out, quint32(settings.size()));
    for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting) {
        // The variant's index doubles as the type byte, so the order of its alternatives has to
        // match the type numbers of the format.
        out.append(char(setting.value().index()));
        out.append('\0');
        card16(out, quint16(setting.key().size()));
        padded(out, setting.key());
        card32(out, 0);
        if (const auto *number = std::get_if<qint32>(&setting.value())) {
            card32(out, quint32(*number));
        } else if (const auto *text = std::get_if<QByteArray>(&setting.value())) {
            // The length counts the text alone, without its padding.
            card32(out, quint32(text->size()));
            padded(out, *text);
        } else {
            const QRgba64 color = std::get<QColor>(setting.value()).rgba64();
            // Four 16-bit channels make 8 bytes, so a color needs no padding.
            for (const quint16 channel : {color.red(), color.green(), color.blue(), color.alpha()})
                card16(out, channel);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<XSettings> settings = parseXSettings(bytes)) {
        for (auto setting = settings->cbegin(); setting != settings->cend(); ++setting) {
            FUZZ_EXPECT(bytes.contains(setting.key()));
            if (const auto *text = std::get_if<QByteArray>(&setting.value()))
                FUZZ_EXPECT(bytes.contains(*text));
        }
        // Settings are compared, not bytes: serials are written as 0 and the byte order is fixed,
        // so the rewritten property may differ from the input.
        const std::optional<XSettings> again = parseXSettings(written(*settings));
        FUZZ_EXPECT(again.has_value());
        FUZZ_EXPECT(*again == *settings);

        // The same bytes also serve as settings.ini and as the last argument.
        const DesktopLook look = desktopLook(*settings, {parseGtkSettingsIni(bytes)}, bytes);
        FUZZ_EXPECT(look.cursorFlashTime >= 100);
        FUZZ_EXPECT(look.doubleClickInterval >= 0);
        FUZZ_EXPECT(look.startDragDistance >= 1);
    }
    // Runs for input that is no property, too. A value may be empty, a key may not.
    const QHash<QByteArray, QByteArray> ini = parseGtkSettingsIni(bytes);
    for (auto entry = ini.cbegin(); entry != ini.cend(); ++entry) {
        FUZZ_EXPECT(!entry.key().isEmpty());
        FUZZ_EXPECT(entry.key() == entry.key().trimmed() && !entry.key().contains('\n'));
        FUZZ_EXPECT(entry.value() == entry.value().trimmed() && !entry.value().contains('\n'));
    }
    return 0;
}
