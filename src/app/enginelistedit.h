#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace Tarvolin {

// The engine list editor. text() gives the editor text exactly: the text last set,
// unless the user changed the document since, in which case every paragraph break
// (and a line separator typed with Shift+Enter) reads as CR LF.
class EngineListEdit final : public QPlainTextEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EngineListEdit)

public:
    explicit EngineListEdit(QWidget *parent);
    QString text() const;
    void setText(const QString &text);

private:
    QString m_text;
    bool m_documentChanged = false;
    bool m_settingText = false;
};

} // namespace Tarvolin
