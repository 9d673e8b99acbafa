// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>

namespace Tarvolin {

// A text that cannot be encoded as a web address. what() holds the message in UTF-8.
class EncodeError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns an engine's address prefix joined with a query into the web address handed to
// the desktop: path, document and parameters escaped as UTF-8 "%XX", user information
// and bookmark dropped, the default port of http, https and ftp dropped, protocol, host
// and port kept as written. A host written in square brackets keeps its brackets.
// Behind a non-empty prefix the query is data: those of its characters that the address
// would read as structure are escaped as well, so that the engine receives exactly the
// typed text. When the prefix holds "?" the query lands in the parameters, and its "+",
// "&" and "=" are escaped; otherwise it lands in the path, and its "?" and "#" are. The
// prefix itself is never escaped beyond the rules above, is taken without the white space
// at its ends, and keeps its own user information and bookmark: a prefix with a "#" puts
// the query into the bookmark, escaped by the parameter rule with "+", "&" and "=". The
// query's backslashes stay backslashes. An empty prefix means that the query is itself an
// address: it is encoded by those rules alone.
// Throws EncodeError ("Protocol field is empty", "Host field is empty", or a conversion
// failure on an unpaired surrogate in the path, document or parameters); a failure
// gives no partial output.
QString URLEncode(const QString &prefix, const QString &query);

// What a search of query with an engine of this address prefix opens, or nothing when it
// opens nothing (no engine, an address that cannot be encoded); never throws. A query of
// white space only is searched as an empty one, and an unpaired surrogate in it as U+FFFD.
// Behind an empty or blank prefix the query is itself the address, and only a web
// address (http or https) is opened.
std::optional<QString> searchAddress(const QString &prefix, const QString &query);

// Whether a query is empty or white space only: nothing to search, nothing to keep.
bool isBlankQuery(QStringView query);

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
