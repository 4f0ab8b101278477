/*
 * Folds names for caseless matching: pure ASCII goes through a byte loop, other text through Qt's
 * Unicode case folding, and text that is not valid UTF-8 falls back to the byte loop.
 */
#include "platform/casefold.h"

#include <QString>

namespace platform {

namespace {

std::string FoldAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // An explicit range keeps the result independent of the C locale, and bytes from 0x80 up
        // pass unchanged.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string FoldCase(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char c : utf8) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) return FoldAscii(utf8);
    const QByteArray raw(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QString text = QString::fromUtf8(raw);
    // Invalid UTF-8 would not survive the round trip; such names are compared byte-exact.
    if (text.toUtf8() != raw) return FoldAscii(utf8);
    const QByteArray folded = text.toCaseFolded().toUtf8();
    return std::string(folded.constData(), static_cast<size_t>(folded.size()));
}

}  // namespace platform
