#pragma once

#include <QString>
#include <QWidget>

namespace Tarvolin {

// A flat rectangle that shows its palette's Window colour (its parent's unless it
// has its own) and an optional caption centred in it, as plain text. It takes every
// mouse press itself, so a press never reaches the control behind it.
class Panel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Panel)

public:
    explicit Panel(QWidget *parent);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The hint holds an address: the engine prefix, or the go button's target.
    QString hint() const { return m_hint; }
    void setHint(const QString &hint) { m_hint = hint; }
    void setShowsCaption(bool shows);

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
    QString m_caption;
    QString m_hint;
    bool m_showsCaption = true;
};

} // namespace Tarvolin
