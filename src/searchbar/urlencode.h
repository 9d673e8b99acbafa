#pragma once

#include <QString>
#include <QStringView>

#include <stdexcept>

namespace Tarvolin {

// A text that cannot be encoded as a web address. what() holds the message in UTF-8.
class EncodeError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns a joined address prefix and query into the web address handed to the desktop:
// path, document and parameters escaped as UTF-8 "%XX", user information and bookmark
// dropped, default ports dropped. Throws EncodeError ("Protocol field is empty",
// "Host field is empty", or a conversion failure on an unpaired surrogate).
QString URLEncode(const QString &text);
QString NormalizePath(const QString &text);
QString PathEncode(QStringView text);
QString ParamsEncode(QStringView text);

} // namespace Tarvolin
