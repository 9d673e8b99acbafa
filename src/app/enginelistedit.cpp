/*
 * Returns the string last set until the document changes outside setText(); from then on, even
 * after an undo, text() rebuilds the string from the document until the next setText().
 */
#include "app/enginelistedit.h"

#include <QTextDocument>

namespace Tarvolin {

EngineListEdit::EngineListEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_settingText)
            m_documentChanged = true;
    });
}

QString EngineListEdit::text() const
{
    if (!m_documentChanged)
        return m_text;
    // toPlainText() would turn a no-break space into a space; the raw text keeps it.
    QString raw = document()->toRawText();
    QString text;
    // The extra sixteenth is for the second character of each CR LF: 1600 characters leave room
    // for 100 breaks.
    text.reserve(raw.size() + raw.size() / 16);
    for (const QChar c : std::as_const(raw)) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            text += u"\r\n";
        else if (c != QChar::Null)
            text += c;
    }
    return text;
}

void EngineListEdit::setText(const QString &text)
{
    // setPlainText() emits contentsChanged before it returns, so the flag must be up first.
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    m_text = text;
    m_documentChanged = false;
}

} // namespace Tarvolin
