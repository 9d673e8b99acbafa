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
// dropped, the default port of http, https and ftp dropped, protocol, host and port kept
// as written. A host written in square brackets keeps its brackets.
// Throws EncodeError ("Protocol field is empty", "Host field is empty", or a conversion
// failure on an unpaired surrogate in the path, document or parameters); a failure
// gives no partial output.
QString URLEncode(const QString &text);

// Turns backslashes into slashes from after the protocol's ":" (and two slashes or
// backslashes right behind it) up to the first "?" or "#".
QString NormalizePath(const QString &text);

// Escape rules for the path and document, and for the parameters. Each code unit from
// U+0021 up to U+007F (path) or U+0080 (parameters) is copied unless it is one of
// " # % * < > [ \ ] ^ ` { | } or, in the path only, "+"; every other character is
// written as its UTF-8 bytes in "%XX" form. Throw EncodeError on an unpaired surrogate.
QString PathEncode(QStringView text);
QString ParamsEncode(QStringView text);

} // namespace Tarvolin
