// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPixmap>

#include <array>

class QLineEdit;
class QKeyEvent;
class QPaintEvent;

namespace Tarvolin {

// Keeps a line edit that holds a long text from laying the whole text out again at
// every blink of its cursor. Qt 6.4's QLineEdit measures its complete text on each
// paint, so a query of a megabyte costs a third of a core while it merely sits in
// the box. The cache holds one picture of the edit for each phase of the blink,
// taken as the edit painted itself, and serves the blink's repaints from them for
// as long as nothing about the edit changes: any event that reaches the edit (but
// a key that it ignores, such as Enter), and any change of its text, cursor or
// selection, makes the pictures stale. What is shown is always what the edit itself
// would paint.
class LineEditPaintCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineEditPaintCache)

public:
    // Shorter texts are painted by the edit as usual: they cost next to nothing.
    static constexpr qsizetype LongTextLength = 10000;

    explicit LineEditPaintCache(QLineEdit *edit);

    // Called first by the edit's paintEvent: paints the edit from a picture and gives
    // true, or gives false when the edit must paint itself.
    bool paint(QPaintEvent *event);
    // Called by the edit's keyPressEvent once the edit handled the key: a key it
    // took may have restarted the blink, so the pictures are stale.
    void keyPressed(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Picture
    {
        QPixmap pixels;
        quint64 generation = 0;
    };

    bool holdsLongText() const;
    void forget();
    void blink(QObject *textControl, QEvent *timerEvent);
    QPixmap pictureOfEdit();

    QLineEdit *m_edit = nullptr;
    // QLineEdit's private text control: each of its timer events is a blink of the
    // cursor while the edit shows its text as typed (no password or input mask).
    QObject *m_textControl = nullptr;
    // Counts the changes to the edit; a picture is good for its own generation only.
    quint64 m_generation = 1;
    quint64 m_blinks = 0;
    // Indexed by the blink phase.
    std::array<Picture, 2> m_pictures;
    bool m_takingPicture = false;
};

} // namespace Tarvolin
