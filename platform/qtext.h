// Texts between the terminal's byte strings and Qt. The terminal's texts are single bytes (the
// host's and the files' characters); Latin-1 carries every byte there and back unchanged.
#pragma once

#include <QString>

#include <string>

namespace platform {

inline QString ToQt(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

inline std::string FromQt(const QString& s) {
    const QByteArray b = s.toLatin1();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace platform
