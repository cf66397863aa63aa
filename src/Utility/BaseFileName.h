#pragma once

#include <QString>

namespace orvale {

// The bare name of a file: the part after the last "/", of that the part after the
// last "\", and of that everything before the last ".". A name without a dot gives
// the empty text.
QString baseFileName(const QString& path);

} // namespace orvale
