// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace Tarvolin {

// The engine list editor. text() gives the editor text exactly: the text last set,
// unless the user changed the document since, in which case every line break reads as
// CR LF. The document would take the line and paragraph separators U+2028 and U+2029
// and the noncharacters U+FDD0 and U+FDD1 for line breaks or frame marks; it holds each
// as a marked character instead, drawn as a small box with its code, so that they come
// back exactly through editing, copying and pasting. Shift+Enter types a line break, as
// Enter does. A text set while the editor is hidden reaches its document when it is
// shown or first takes input: laying out an engine list of thousands of lines takes a
// good part of a second, which a start that only builds the grid from text() need not
// spend.
class EngineListEdit final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineListEdit)

public:
    explicit EngineListEdit(QWidget *parent);
    QString text() const;
    void setText(const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void fillDocument();

    QString m_text;
    bool m_documentPending = false;
    bool m_documentChanged = false;
    bool m_settingText = false;
};

} // namespace Tarvolin
