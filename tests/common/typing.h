// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace Tarvolin {

// Typed into target key by key. QTest::keyClick passes only Latin-1, so every other
// character goes as the key event X11 gives for it: the upper-case letter as key code
// (none beyond the 16-bit range), the character as text.
inline void typeKeys(QWidget *target, const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (codePoint < 0x80) {
            QTest::keyClick(target, static_cast<char>(codePoint));
            continue;
        }
        const Qt::Key key =
            codePoint > 0xFFFF ? Qt::Key_unknown : Qt::Key(character.toUpper().at(0).unicode());
        QTest::sendKeyEvent(QTest::Click, target, key, character, Qt::NoModifier);
    }
}

} // namespace Tarvolin
