// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace Tarvolin {

// A flat rectangle that shows its palette's Window colour (its parent's unless it
// has its own) and an optional caption centred in it, as plain text. It takes every
// mouse press itself, so a press never reaches the control behind it.
// Assistive technology sees a panel that acts on a press as a push button, whose press
// action is a left press, and any other panel as a plain pane (panelaccessible.h).
class Panel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Panel)

public:
    explicit Panel(QWidget *parent);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The address a press uses (the panel's hint in the window's original layout): an
    // engine button's address prefix, to which the query is appended, or the go button's
    // target, the default engine's search address or the typed address. Empty for others.
    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }
    void setShowsCaption(bool shows);

    // A button: a press on it does something, so assistive technology offers it as a
    // push button.
    bool isPressable() const { return m_pressable; }
    void setPressable(bool pressable) { m_pressable = pressable; }
    // Derives the accessible name from the caption, now and at every caption change, so
    // that what a screen reader says follows what the panel shows.
    using CaptionNaming = std::function<QString(const QString &caption)>;
    void setCaptionNaming(CaptionNaming naming);
    // The keys that press the panel from the keyboard, in QKeySequence's portable text
    // ("Alt+1"); assistive technology announces them with the press action.
    QString keyBinding() const { return m_keyBinding; }
    void setKeyBinding(const QString &keys) { m_keyBinding = keys; }
    // A helper of the program's own, never shown: assistive technology does not list it.
    bool isHiddenFromAssistiveTechnology() const { return m_hiddenFromAssistiveTechnology; }
    void setHiddenFromAssistiveTechnology(bool hidden) { m_hiddenFromAssistiveTechnology = hidden; }
    // A press of the mouse button at the panel's centre, as the mouse gives it.
    void press(Qt::MouseButton button);

signals:
    // Each press of a double-click is a press of its own.
    void mouseDown(Qt::MouseButton button, const QPoint &globalPos);
    void mouseMove(const QPoint &globalPos);
    void mouseUp(Qt::MouseButton button, const QPoint &globalPos);
    void mouseEnter();
    void mouseLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void applyCaptionNaming();

    QString m_caption;
    QString m_address;
    bool m_showsCaption = true;
    bool m_pressable = false;
    bool m_hiddenFromAssistiveTechnology = false;
    CaptionNaming m_captionNaming;
    QString m_keyBinding;
};

} // namespace Tarvolin
