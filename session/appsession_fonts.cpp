// The session's font table.
#include <QFont>

#include "session/appsession.h"

namespace {

// Builds the Qt fonts held in m_pFont from a fixed table. CreateFonts frees the old set and fills
// each element, and CreateUserFont puts the user's face and size into element 15. It therefore has
// to run after CreateFonts, which would otherwise overwrite its font with the table's. The session
// owns the fonts through raw pointers, so a pointer kept elsewhere dangles after any of these
// calls.
enum class Family { Roman, Swiss, Decorative, Modern };

struct FontEntry {
    int height;
    int width;
    int weight;
    bool italic;
    Family family;
    bool fixedPitch;
    const char* face;  // null: the family's default face
};

constexpr FontEntry kFonts[18] = {
    {16, 0, 800, false, Family::Roman, false, "Times New Roman"},
    {14, 0, 700, false, Family::Swiss, false, nullptr},
    {12, 0, 500, false, Family::Decorative, false, "Verdana"},
    {12, 0, 500, false, Family::Decorative, false, "Verdana"},
    {9, 0, 200, false, Family::Roman, false, "Times New Roman"},
    {12, 0, 500, false, Family::Decorative, false, "Verdana"},
    {13, 0, 400, false, Family::Swiss, false, "MS Sans Serif"},
    {36, 22, 500, false, Family::Modern, true, nullptr},
    // Entry 8: the order forms' fields and labels, whose rows are 13 pixels high.
    {11, 0, 400, false, Family::Modern, true, "MS Sans Serif"},
    {18, 0, 500, false, Family::Decorative, false, "Verdana"},
    {40, 0, 800, false, Family::Roman, false, "Times New Roman"},
    {20, 0, 800, false, Family::Roman, false, "Times New Roman"},
    {40, 0, 800, true, Family::Roman, false, "Times New Roman"},
    {12, 0, 400, false, Family::Modern, true, "Arial"},
    {15, 7, 400, false, Family::Swiss, true, nullptr},
    {15, 0, 500, false, Family::Decorative, false, "Verdana"},  // entry 15: replaced by the user's font
    {18, 6, 900, false, Family::Roman, false, "MS Sans Serif"},
    {16, 0, 700, false, Family::Modern, true, "MS Sans Serif"},
};

QFont* MakeFont(const FontEntry& entry) {
    auto* font = new QFont();
    if (entry.face != nullptr) font->setFamily(QString::fromLatin1(entry.face));
    switch (entry.family) {
        case Family::Roman: font->setStyleHint(QFont::Serif); break;
        case Family::Swiss: font->setStyleHint(QFont::SansSerif); break;
        case Family::Decorative: font->setStyleHint(QFont::Decorative); break;
        case Family::Modern: font->setStyleHint(QFont::TypeWriter); break;
    }
    // Entries 7 and 14 come here. Entry 1 names no face either, but is not fixed-pitch and keeps
    // its family's default.
    if (entry.fixedPitch && entry.face == nullptr) {
        // A fixed-pitch font that names no face gets a fixed-pitch face whatever its family, as
        // the font mapper gives one: a sans-serif default would let fixed columns drift.
        font->setFamily(QStringLiteral("Liberation Mono"));
        font->setStyleHint(QFont::Monospace);
    }
    // Qt refuses a pixel size of zero or less, and the user's size arrives here unchecked.
    font->setPixelSize(entry.height > 0 ? entry.height : 1);
    font->setWeight(static_cast<QFont::Weight>(entry.weight));
    font->setItalic(entry.italic);
    font->setFixedPitch(entry.fixedPitch);
    return font;
}

}  // namespace

void CAppSession::CreateFonts() {
    DeleteFonts();
    for (size_t i = 0; i < m_pFont.size(); ++i) {
        // Elements past the end of the table get a default font, so none stays null.
        m_pFont[i] = i < std::size(kFonts) ? MakeFont(kFonts[i]) : new QFont();
    }
}

void CAppSession::CreateUserFont() {
    // Weight, slant and family still come from entry 15; only height and face change.
    FontEntry entry = kFonts[15];
    entry.height = m_nFontSize;
    // This local string must outlive MakeFont, because entry.face points into it.
    const std::string face = m_strFontName;
    entry.face = face.empty() ? nullptr : face.c_str();
    delete m_pFont[15];
    m_pFont[15] = MakeFont(entry);
}

void CAppSession::DeleteFonts() {
    // Taken by reference so that the null reaches the table and a second call deletes nothing
    // twice.
    for (QFont*& font : m_pFont) {
        delete font;
        font = nullptr;
    }
}
