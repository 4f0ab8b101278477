#include "platform/printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "platform/paths.h"
#include "platform/registry.h"

namespace {

// The file printer's page: A4 at 600 dots per inch, printable but for a quarter inch all round.
constexpr int kPrinterDpi = 600;
constexpr POINT kPrinterA4{4961, 7016};
constexpr POINT kPrinterMargin{150, 150};
// The default font's size when a font asks for height 0.
constexpr int kPrinterDefaultPoints = 10;

std::mutex gPrinterLock;
std::shared_ptr<platform::CRecordingPrinter> gRecordingPrinter;

std::shared_ptr<platform::CRecordingPrinter> RecordingFor(const std::string& device) {
    std::lock_guard guard(gPrinterLock);
    if (gRecordingPrinter && !device.empty() && gRecordingPrinter->name == device) return gRecordingPrinter;
    return nullptr;
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsFilePrinter(const std::string& driver, const std::string& device) {
    return SameName(driver, kFilePrinterDriver) || SameName(device, kFilePrinterName);
}

// A port that names a device rather than a file ("LPT1:", "FILE:", "NUL").
bool IsDevicePort(const std::string& port) {
    static const std::regex device("^(LPT[0-9]|COM[0-9]|FILE|NUL|PRN|NE[0-9]+)?:?$", std::regex::icase);
    return std::regex_match(port, device);
}

bool CupsHasPrinter(const std::string& name) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (dest == nullptr) return false;
    cupsFreeDests(1, dest);
    return true;
}

std::string CupsDefaultPrinter() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) return {};
    std::string name = dest->name != nullptr ? dest->name : "";
    cupsFreeDests(1, dest);
    return name;
}

// Letters, digits, blanks and ".-_" of the name, other printable characters as '_', at most 60.
std::string CleanDocumentName(const std::string& name) {
    constexpr size_t kLongest = 60;
    std::string out;
    out.reserve(std::min(name.size(), kLongest));
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) continue;
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '.' || c == '-' || c == '_';
        out += kept ? c : '_';
        if (out.size() == kLongest) break;
    }
    out.erase(0, std::min(out.size(), out.find_first_not_of(" ._")));
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    return out.empty() ? std::string("document") : out;
}

// The next number of the spool folder: one past the highest found there, counted on in the run.
int NextSpoolNumber(const std::string& folder) {
    static std::mutex lock;
    static std::map<std::string, int, std::less<>> next;
    std::lock_guard guard(lock);
    auto it = next.find(folder);
    if (it == next.end()) {
        int highest = 0;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            highest = std::max(highest, std::atoi(entry.path().filename().string().c_str()));
        it = next.emplace(folder, highest + 1).first;
    }
    return it->second++;
}

// A new spool document "<number>-<name><extension>": its working file "<final>.part" is created
// empty (so that no other writer takes the number) and renamed to the final name when the
// document is complete, so a reader never sees half a slip. The final path; nullopt when the
// folder cannot be made or written. With fd, the working file stays open for writing there.
std::optional<std::filesystem::path> ReserveSpoolFile(const std::string& docName, const char* extension,
                                                      int* fd = nullptr) {
    const std::filesystem::path folder = platform::SpoolFolder();
    const std::string name = CleanDocumentName(docName);
    std::error_code ec;
    bool folderMade = false;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d-", NextSpoolNumber(folder.native()));
        const std::filesystem::path path = folder / (number + name + extension);
        const std::filesystem::path partial = path.string() + ".part";
        if (std::filesystem::exists(path, ec)) continue;
        const auto create = [&] { return ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); };
        int opened = create();
        // The folder is made when it is missing (the first slip, or after it was cleared).
        if (opened < 0 && errno == ENOENT && !folderMade) {
            folderMade = true;
            std::filesystem::create_directories(folder, ec);
            opened = create();
        }
        if (opened >= 0) {
            if (fd != nullptr) *fd = opened;
            else ::close(opened);
            return path;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// An unnamed file in the spool folder (O_TMPFILE), named by NameSpoolFile when its document is
// complete: a reader never sees half a slip, and a failed one leaves nothing behind. -1 where the
// file system or the process has no such files (then the ".part" reservation serves).
int OpenUnnamedSpoolFile(const std::string& folder, bool makeFolder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT && makeFolder) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    }
    return fd;
}

// Links the unnamed file into the folder as "<number>-<name><extension>": the number given when it
// is free, else the next free one. False when it could not be named (the file then goes with its
// descriptor).
bool NameSpoolFile(int fd, const std::string& folder, int number, const std::string& cleanName,
                   const char* extension) {
    // The descriptor itself where the system lets this process link it (AT_EMPTY_PATH), which
    // spares a lookup in /proc at each slip; else its /proc name.
    static std::atomic<bool> linksDescriptors{true};
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const auto link = [&](const char* path) {
        if (linksDescriptors.load(std::memory_order_relaxed)) {
            if (::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return true;
            // Refused for want of the right (ENOENT or EPERM) or taken (EEXIST): the /proc name
            // tells which, and a success there says the descriptor cannot be linked directly.
            if (errno != ENOENT && errno != EPERM) return false;
            if (::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) != 0) return false;
            linksDescriptors = false;
            return true;
        }
        return ::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0;
    };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%06d-", attempt == 0 ? number : NextSpoolNumber(folder));
        std::string path = folder;
        path += '/';
        path += prefix;
        path += cleanName;
        path += extension;
        if (link(path.c_str())) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// A raw document of the file printer, complete, waiting for its file.
struct SpoolJob {
    std::string folder;
    int number = 0;  // reserved when the document ended: the spool folder keeps their order
    std::string cleanName;
    std::string data;
    // Set by the spooler's first two stages: the unnamed file holding data, or -1; false when it
    // failed.
    int fd = -1;
    bool written = false;
};

// The first stage of a document: an unnamed file of the spool folder for it, or -1 where the
// system has none.
void OpenSpoolJob(SpoolJob& job) {
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    job.fd = linkable ? OpenUnnamedSpoolFile(job.folder, true) : -1;
}

// The second stage: its bytes in that file. Without one, the whole document (a ".part" file
// renamed when complete).
void WriteSpoolJob(SpoolJob& job) {
    if (job.fd >= 0) {
        job.written = platform::WriteAllBytes(job.fd, job.data);
        return;
    }
    int fd = -1;
    const std::optional<std::filesystem::path> target = ReserveSpoolFile(job.cleanName, ".prn", &fd);
    if (!target) return;
    std::filesystem::path partial = *target;
    partial += ".part";
    bool done = platform::WriteAllBytes(fd, job.data);
    done = ::close(fd) == 0 && done;
    std::error_code ec;
    if (done) std::filesystem::rename(partial, *target, ec);
    if (!done || ec) std::filesystem::remove(partial, ec);
    job.written = done && !ec;
}

// The third stage: the written file named. False when the document is not in the folder.
bool NameSpoolJob(SpoolJob& job) {
    if (job.fd < 0) return job.written;
    bool done = job.written && NameSpoolFile(job.fd, job.folder, job.number, job.cleanName, ".prn");
    done = ::close(job.fd) == 0 && done;
    job.fd = -1;
    return done;
}

std::atomic<void (*)(const std::string&)> gSpoolFailureHandler{nullptr};

// Documents passed on from one thread to another without a lock: a producer adds to a list with
// one atomic operation, the consumer takes the whole list at once and puts it back in order. On a
// busy machine the printing thread never waits for a spooler thread that lost its processor while
// holding a lock.
class CHandOff {
public:
    struct Node {
        SpoolJob job;
        Node* next = nullptr;
    };

    void Push(Node* node) {
        Node* head = m_head.load(std::memory_order_relaxed);
        do node->next = head;
        while (!m_head.compare_exchange_weak(head, node, std::memory_order_release, std::memory_order_relaxed));
        // The consumer sleeps only on an empty list: one wake-up a burst, not one a document.
        if (head == nullptr) m_head.notify_one();
    }

    // Waits for documents; returns all that were passed, oldest first.
    Node* TakeAll() {
        Node* list = nullptr;
        while ((list = m_head.exchange(nullptr, std::memory_order_acquire)) == nullptr)
            m_head.wait(nullptr, std::memory_order_acquire);
        Node* ordered = nullptr;
        while (list != nullptr) {
            Node* next = list->next;
            list->next = ordered;
            ordered = list;
            list = next;
        }
        return ordered;
    }

private:
    std::atomic<Node*> m_head{nullptr};
};

// The file printer's spooler: raw documents written to the spool folder on threads of its own, as
// a print spooler takes a job and prints it while the program goes on; the thread that prints
// slips also dispatches orders and trades, and no longer waits for the file system at each slip.
// Three stages, each on a thread of its own and in the order the documents ended: one makes an
// unnamed file for each document, one writes its bytes there, the last names the files, so the
// folder shows them in that order and never a half one (making a file costs the file system about
// as much as naming it, and twice the writing). A document that cannot be written is reported to
// the failure handler.
class CFileSpooler {
public:
    // Never destroyed (its threads may still wait when the process ends); what waits is written
    // at exit.
    static CFileSpooler& Get() {
        static CFileSpooler* spooler = [] {
            auto* made = new CFileSpooler;
            std::atexit([] { CFileSpooler::Get().Finish(); });
            // A forked child has the spooler's state but not its threads.
            pthread_atfork(nullptr, nullptr, [] { CFileSpooler::Get().m_forked = true; });
            return made;
        }();
        return *spooler;
    }

    void Hand(SpoolJob job) {
        // A forked child writes its documents itself.
        if (m_forked) {
            OpenSpoolJob(job);
            WriteSpoolJob(job);
            Report(job, NameSpoolJob(job));
            return;
        }
        std::call_once(m_started, [this] {
            std::thread([this] { RunStage(m_toOpen, [this](CHandOff::Node* node) { Open(node); }); }).detach();
            std::thread([this] { RunStage(m_toWrite, [this](CHandOff::Node* node) { Write(node); }); }).detach();
            std::thread([this] { RunStage(m_toName, [this](CHandOff::Node* node) { Name(node); }); }).detach();
        });
        m_pending.fetch_add(1, std::memory_order_relaxed);
        m_toOpen.Push(new CHandOff::Node{std::move(job), nullptr});
    }

    // Returns once every document handed over is in the folder or reported.
    void WaitIdle() {
        if (m_forked) return;
        for (size_t pending = m_pending.load(); pending != 0; pending = m_pending.load()) m_pending.wait(pending);
    }

private:
    CFileSpooler() = default;

    // Unnamed files open at once, at most: a long burst does not hold a descriptor for each slip
    // still waiting for its name.
    static constexpr size_t kOpenAhead = 64;

    // Takes the documents passed to a stage, oldest first, and gives each to work, which passes it
    // on or ends it.
    template <typename Work>
    static void RunStage(CHandOff& from, Work work) {
        for (;;) {
            for (CHandOff::Node* node = from.TakeAll(); node != nullptr;) {
                CHandOff::Node* next = node->next;  // work may pass node on
                work(node);
                node = next;
            }
        }
    }

    void Open(CHandOff::Node* node) {
        for (size_t open = m_unnamed.load(); open >= kOpenAhead; open = m_unnamed.load()) m_unnamed.wait(open);
        m_unnamed.fetch_add(1);
        OpenSpoolJob(node->job);
        m_toWrite.Push(node);
    }

    void Write(CHandOff::Node* node) {
        WriteSpoolJob(node->job);
        node->job.data.clear();
        m_toName.Push(node);
    }

    void Name(CHandOff::Node* node) {
        Report(node->job, NameSpoolJob(node->job));
        delete node;
        if (m_unnamed.fetch_sub(1) == kOpenAhead) m_unnamed.notify_one();
        if (m_pending.fetch_sub(1) == 1) m_pending.notify_all();
    }

    void Report(const SpoolJob& job, bool done) {
        if (done) return;
        auto* handler = m_finishing ? nullptr : gSpoolFailureHandler.load();
        if (handler != nullptr) handler(job.cleanName);
        else std::fprintf(stderr, "spool document %s not written\n", job.cleanName.c_str());
    }

    void Finish() {
        m_finishing = true;
        WaitIdle();
    }

    CHandOff m_toOpen;
    CHandOff m_toWrite;
    CHandOff m_toName;
    std::atomic<size_t> m_pending{0};  // handed over and not yet named or reported
    std::atomic<size_t> m_unnamed{0};  // past the opener and not yet named or reported
    std::once_flag m_started;
    std::atomic<bool> m_finishing{false};
    std::atomic<bool> m_forked{false};
};

// SpoolFolder's spelling, worked out again only when the run-time root moves (asked at every
// slip; tests move the root between cases).
const std::string& SpoolFolderText() {
    thread_local std::string root;
    thread_local std::string folder;
    const std::string& now = platform::RuntimeRootText();
    if (folder.empty() || now != root) {
        folder = (std::filesystem::path(now) / "spool").native();
        root = now;
    }
    return folder;
}

// The files the dealer chose in the print dialog.
std::mutex gChosenLock;
std::set<std::filesystem::path> gChosenFiles;

bool IsChosenFile(const std::filesystem::path& file) {
    std::lock_guard lock(gChosenLock);
    return gChosenFiles.count(file) != 0;
}

// The output file a caller's port names: under the data folder or chosen in the dialog, else
// nullopt.
std::optional<std::filesystem::path> PortFile(const std::string& port) {
    if (IsDevicePort(port)) return std::filesystem::path();
    if (port.front() == '/') {
        // Already mapped: only inside the data folder, unless the dealer chose it in the dialog.
        const std::filesystem::path file = std::filesystem::path(port).lexically_normal();
        if (IsChosenFile(file)) return file;
        const std::filesystem::path data = platform::DataFolder().lexically_normal();
        const auto [end, rest] = std::mismatch(data.begin(), data.end(), file.begin(), file.end());
        if (end != data.end() || rest == file.end()) return std::nullopt;
        return file;
    }
    return platform::MapPath(port);
}

QFont PrinterFont(const CFont* font, int dpi) {
    LOGFONT lf{};
    if (font == nullptr || font->GetLogFont(&lf) == 0) {
        lf.lfWeight = FW_NORMAL;
        lf.lfPitchAndFamily = FIXED_PITCH;
    }
    if (lf.lfHeight == 0) lf.lfHeight = -(dpi * kPrinterDefaultPoints / 72);
    if (lf.lfFaceName[0] == '\0') {
        const std::string face = platform::PrinterFixedFace().toStdString();
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
    }
    return platform::MakeFont(lf);
}

// Draws through QPainter on a paged device: the PDF of the file printer or a CUPS printer.
class CPainterPrinterDC : public CPrinterDC {
public:
    // file empty: the CUPS printer device; else the PDF goes to file (empty path: a spool file).
    CPainterPrinterDC(std::string device, bool pdf, std::filesystem::path file, bool landscape)
        : m_device(std::move(device)), m_pdf(pdf), m_file(std::move(file)), m_landscape(landscape) {}
    ~CPainterPrinterDC() override { Abandon(); }

    int Escape(int escape, POINT* out) override {
        if (out == nullptr) return 0;
        if (escape == GETPHYSPAGESIZE) *out = Page();
        else if (escape == GETPRINTINGOFFSET) *out = kPrinterMargin;
        else return 0;
        return 1;
    }
    BOOL GetTextMetrics(TEXTMETRIC* out) override {
        CDC measure;
        measure.SelectQtFont(PrinterFont(m_pFont, kPrinterDpi));
        if (!measure.GetTextMetrics(out)) return FALSE;
        out->tmDigitizedAspectX = out->tmDigitizedAspectY = kPrinterDpi;
        return TRUE;
    }
    int GetDeviceCaps(int index) override {
        switch (index) {
        case HORZRES: return Page().x - 2 * kPrinterMargin.x;
        case VERTRES: return Page().y - 2 * kPrinterMargin.y;
        case LOGPIXELSX:
        case LOGPIXELSY: return kPrinterDpi;
        case PHYSICALWIDTH: return Page().x;
        case PHYSICALHEIGHT: return Page().y;
        case PHYSICALOFFSETX: return kPrinterMargin.x;
        case PHYSICALOFFSETY: return kPrinterMargin.y;
        default: return 0;
        }
    }
    int StartDoc(const DOCINFO* info) override {
        if (m_device_open()) return SP_ERROR;
        const std::string name = info && info->lpszDocName ? info->lpszDocName : "";
        const QPageLayout layout(QPageSize(QPageSize::A4), m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(0, 0, 0, 0));
        if (m_pdf) {
            if (m_file.empty()) {
                const std::optional<std::filesystem::path> spool = ReserveSpoolFile(name, ".pdf");
                if (!spool) return SP_ERROR;
                m_target = *spool;
            } else {
                m_target = m_file;
                std::error_code ec;
                std::filesystem::create_directories(m_target.parent_path(), ec);
            }
            m_partial = m_target;
            m_partial += ".part";
            auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(m_partial.string()));
            writer->setResolution(kPrinterDpi);
            writer->setPageLayout(layout);
            writer->setTitle(QString::fromLatin1(name.c_str()));
            writer->setCreator(QStringLiteral("ZORT-CO"));
            m_paged = std::move(writer);
        } else {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setPrinterName(QString::fromStdString(m_device));
            printer->setDocName(QString::fromLatin1(name.c_str()));
            printer->setResolution(kPrinterDpi);
            printer->setPageLayout(layout);
            printer->setFullPage(true);
            if (!printer->isValid()) return SP_ERROR;
            m_paged = std::move(printer);
        }
        m_pages = 0;
        return 1;
    }
    int StartPage() override {
        if (!m_paged) return 0;
        if (m_pages == 0) {
            if (!m_painter.begin(m_paged.get())) return 0;
            m_dc = std::make_unique<CDC>(&m_painter);
        } else if (!m_paged->newPage()) {
            return 0;
        }
        ++m_pages;
        return 1;
    }
    int EndPage() override { return m_paged && m_pages > 0 ? 1 : -1; }
    int EndDoc() override {
        if (!m_paged) return -1;
        const bool drew = m_pages > 0 && m_painter.isActive();
        if (drew) m_painter.end();
        m_dc.reset();
        m_paged.reset();
        if (!m_pdf) return drew ? 1 : -1;
        std::error_code ec;
        if (!drew) {
            std::filesystem::remove(m_partial, ec);
            return -1;
        }
        std::filesystem::rename(m_partial, m_target, ec);
        return ec ? -1 : 1;
    }
    CSize GetTextExtent(const std::string& text) override {
        CDC measure;
        measure.SelectQtFont(PrinterFont(m_pFont, kPrinterDpi));
        return measure.GetTextExtent(text);
    }
    BOOL TextOut(int x, int y, const std::string& text) override {
        if (!m_dc) return FALSE;
        m_dc->SelectQtFont(PrinterFont(m_pFont, kPrinterDpi));
        return m_dc->TextOut(x + kPrinterMargin.x, y + kPrinterMargin.y, text);
    }

private:
    bool m_device_open() const { return m_paged != nullptr; }
    POINT Page() const { return m_landscape ? POINT{kPrinterA4.y, kPrinterA4.x} : kPrinterA4; }
    void Abandon() {
        if (!m_paged) return;
        if (m_painter.isActive()) m_painter.end();
        m_dc.reset();
        m_paged.reset();
        if (m_pdf) {
            std::error_code ec;
            std::filesystem::remove(m_partial, ec);
        }
    }

    std::string m_device;
    bool m_pdf;
    std::filesystem::path m_file;
    bool m_landscape;
    std::filesystem::path m_target;
    std::filesystem::path m_partial;
    std::unique_ptr<QPagedPaintDevice> m_paged;
    QPainter m_painter;
    std::unique_ptr<CDC> m_dc;
    int m_pages = 0;
};

class CRecordingPrinterDC : public CPrinterDC {
public:
    // file: where the output is redirected (empty: none); it gets the texts drawn, one line each
    // and a form feed at each page's end, when the document ends.
    CRecordingPrinterDC(std::shared_ptr<platform::CRecordingPrinter> printer, bool landscape,
                        std::filesystem::path file)
        : m_printer(std::move(printer)), m_landscape(landscape), m_file(std::move(file)) {}
    int Escape(int escape, POINT* out) override {
        if (out == nullptr) return 0;
        if (escape == GETPHYSPAGESIZE) *out = Page();
        else if (escape == GETPRINTINGOFFSET) *out = m_printer->offset;
        else return 0;
        return 1;
    }
    BOOL GetTextMetrics(TEXTMETRIC* out) override {
        if (out == nullptr || m_printer->Fails("GetTextMetrics")) return FALSE;
        *out = m_printer->metrics;
        return TRUE;
    }
    int GetDeviceCaps(int index) override {
        switch (index) {
        case HORZRES: return Page().x - 2 * m_printer->offset.x;
        case VERTRES: return Page().y - 2 * m_printer->offset.y;
        case LOGPIXELSX:
        case LOGPIXELSY: return kPrinterDpi;
        default: return 0;
        }
    }
    int StartDoc(const DOCINFO* info) override {
        if (m_printer->Fails("StartDoc")) return SP_ERROR;
        m_doc = m_printer->BeginDocument(info && info->lpszDocName ? info->lpszDocName : "", false);
        m_printer->Update([&](std::vector<platform::RecordedDocument>& docs) { docs[m_doc].landscape = m_landscape; });
        m_open = true;
        return static_cast<int>(m_doc) + 1;
    }
    int StartPage() override {
        if (!m_open || m_printer->Fails("StartPage")) return 0;
        m_printer->Update([&](std::vector<platform::RecordedDocument>& docs) { docs[m_doc].pages.emplace_back(); });
        return 1;
    }
    int EndPage() override {
        if (!m_open) return -1;
        m_text += "\f";
        return 1;
    }
    int EndDoc() override {
        if (!m_open) return -1;
        m_open = false;
        m_printer->Update([&](std::vector<platform::RecordedDocument>& docs) { docs[m_doc].ended = true; });
        if (!m_file.empty()) {
            std::ofstream out(m_file, std::ios::binary | std::ios::trunc);
            out << m_text;
            if (!out) return -1;
        }
        return 1;
    }
    BOOL TextOut(int x, int y, const std::string& text) override {
        if (!m_open) return FALSE;
        platform::RecordedText t{x, y, text, {}};
        if (m_pFont != nullptr) m_pFont->GetLogFont(&t.font);
        bool placed = false;
        m_printer->Update([&](std::vector<platform::RecordedDocument>& docs) {
            if (docs[m_doc].pages.empty()) return;
            docs[m_doc].pages.back().push_back(t);
            placed = true;
        });
        if (placed) m_text += text + "\r\n";
        return placed ? TRUE : FALSE;
    }

private:
    POINT Page() const {
        const POINT p = m_printer->pageSize;
        return m_landscape ? POINT{p.y, p.x} : p;
    }
    std::shared_ptr<platform::CRecordingPrinter> m_printer;
    bool m_landscape;
    std::filesystem::path m_file;
    std::string m_text;
    size_t m_doc = 0;
    bool m_open = false;
};

enum class SpoolKind { File, Cups, Recording };

struct SpoolHandle {
    SpoolKind kind = SpoolKind::File;
    std::string name;
    std::shared_ptr<platform::CRecordingPrinter> recording;
    bool inDocument = false;
    // File printer: the document, handed to the spooler when it ends.
    SpoolJob document;
    // CUPS.
    int job = 0;
    // Recording printer.
    size_t doc = 0;
};

void AbandonDocument(SpoolHandle* h) {
    if (!h->inDocument) return;
    h->inDocument = false;
    if (h->kind == SpoolKind::File) {
        h->document = SpoolJob{};
    } else if (h->kind == SpoolKind::Cups) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, h->name.c_str(), h->job, 0);
    }
}

}  // namespace

// ---- WIN.INI ----

std::string GetProfileString(const char* section, const char* key, const char* def) {
    const std::string path = std::string("WIN.INI\\") + (section ? section : "");
    DWORD type = 0;
    // Most values fit the first read (each slip reads the device); a longer one is read again
    // whole at its size.
    std::string value(256, '\0');
    auto size = static_cast<DWORD>(value.size());
    LONG rc = RegReadValue(HKEY_CURRENT_USER, path.c_str(), key, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    if (rc == ERROR_MORE_DATA && type == REG_SZ) {
        value.assign(size, '\0');
        rc = RegReadValue(HKEY_CURRENT_USER, path.c_str(), key, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    }
    if (rc == ERROR_SUCCESS && type == REG_SZ) {
        value.resize(strnlen(value.data(), std::min<size_t>(size, value.size())));
        return value;
    }
    if (section && key && SameName(section, "windows") && SameName(key, "device")) {
        const std::string cups = CupsDefaultPrinter();
        if (!cups.empty()) return cups + ",cups,";
        return std::string(kFilePrinterName) + "," + kFilePrinterDriver + ",";
    }
    return def ? def : "";
}

DWORD GetProfileString(const char* section, const char* key, const char* def, char* out, DWORD size) {
    if (out == nullptr || size == 0) return 0;
    const std::string value = GetProfileString(section, key, def);
    const size_t n = std::min<size_t>(value.size(), size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    const std::string path = std::string("WIN.INI\\") + (section ? section : "");
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG rc = ERROR_SUCCESS;
    if (value == nullptr) {
        rc = RegDeleteValue(k, key);
    } else {
        rc = RegSetValueEx(k, key, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(std::strlen(value) + 1));
    }
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

// ---- device contexts ----

CFont* CPrinterDC::SelectObject(CFont* font) {
    CFont* old = m_pFont;
    m_pFont = font;
    return old;
}

CSize CPrinterDC::GetTextExtent(const std::string& text) {
    TEXTMETRIC tm{};
    if (!GetTextMetrics(&tm)) return CSize(0, 0);
    return CSize(static_cast<int>(text.size()) * tm.tmAveCharWidth, tm.tmHeight);
}

CPrinterDC* CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode) {
    const bool landscape = devMode != nullptr && devMode->dmOrientation == DMORIENT_LANDSCAPE;
    const std::string drv = driver ? driver : "";
    const std::string dev = device ? device : "";
    const std::string out = port ? port : "";
    if (dev.empty()) return nullptr;
    // An output file in place of the port takes the pages instead of the device.
    const std::optional<std::filesystem::path> file = PortFile(out);
    if (!file) return nullptr;
    if (auto recording = RecordingFor(dev)) {
        if (recording->Fails("CreateDC")) return nullptr;
        recording->AddContext(drv + "|" + dev + "|" + out);
        return new CRecordingPrinterDC(recording, landscape, *file);
    }
    if (IsFilePrinter(drv, dev)) return new CPainterPrinterDC(dev, true, *file, landscape);
    if (!CupsHasPrinter(dev)) return nullptr;
    if (!file->empty()) return new CPainterPrinterDC(dev, true, *file, landscape);
    return new CPainterPrinterDC(dev, false, {}, landscape);
}

BOOL DeleteDC(CPrinterDC* dc) {
    if (dc == nullptr) return FALSE;
    delete dc;
    return TRUE;
}

// ---- spooler ----

BOOL OpenPrinter(const char* name, HANDLE* printer, const void*) {
    if (printer == nullptr) return FALSE;
    *printer = nullptr;
    const std::string n = name ? name : "";
    if (n.empty()) return FALSE;
    auto h = std::make_unique<SpoolHandle>();
    h->name = n;
    if (auto recording = RecordingFor(n)) {
        if (recording->Fails("OpenPrinter")) return FALSE;
        h->kind = SpoolKind::Recording;
        h->recording = recording;
    } else if (SameName(n, kFilePrinterName)) {
        h->kind = SpoolKind::File;
    } else if (CupsHasPrinter(n)) {
        h->kind = SpoolKind::Cups;
    } else {
        return FALSE;
    }
    *printer = h.release();
    return TRUE;
}

DWORD StartDocPrinter(HANDLE printer, DWORD level, const DOC_INFO_1* info) {
    auto* h = static_cast<SpoolHandle*>(printer);
    if (h == nullptr || level != 1 || h->inDocument) return 0;
    const std::string name = info && info->pDocName ? info->pDocName : "";
    switch (h->kind) {
    case SpoolKind::Recording:
        if (h->recording->Fails("StartDocPrinter")) return 0;
        h->doc = h->recording->BeginDocument(name, true);
        h->inDocument = true;
        return static_cast<DWORD>(h->doc + 1);
    case SpoolKind::File: {
        h->document = SpoolJob{};
        h->document.folder = SpoolFolderText();
        h->document.cleanName = CleanDocumentName(name);
        h->inDocument = true;
        static std::atomic<DWORD> jobs{0};
        return ++jobs;
    }
    case SpoolKind::Cups: {
        const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, h->name.c_str(), name.c_str(), 0, nullptr);
        if (job <= 0) return 0;
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, h->name.c_str(), job, name.c_str(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, h->name.c_str(), job, 0);
            return 0;
        }
        h->job = job;
        h->inDocument = true;
        return static_cast<DWORD>(job);
    }
    }
    return 0;
}

BOOL WritePrinter(HANDLE printer, const void* data, DWORD count, DWORD* written) {
    auto* h = static_cast<SpoolHandle*>(printer);
    if (written) *written = 0;
    if (h == nullptr || !h->inDocument || (data == nullptr && count > 0)) return FALSE;
    bool ok = true;
    switch (h->kind) {
    case SpoolKind::Recording:
        if (h->recording->Fails("WritePrinter")) return FALSE;
        h->recording->Update([&](std::vector<platform::RecordedDocument>& docs) {
            docs[h->doc].data.append(static_cast<const char*>(data), count);
        });
        break;
    case SpoolKind::File:
        h->document.data.append(static_cast<const char*>(data), count);
        break;
    case SpoolKind::Cups:
        ok = count == 0 || cupsWriteRequestData(CUPS_HTTP_DEFAULT, static_cast<const char*>(data), count) ==
                               HTTP_STATUS_CONTINUE;
        break;
    }
    if (ok && written) *written = count;
    return ok ? TRUE : FALSE;
}

BOOL EndDocPrinter(HANDLE printer) {
    auto* h = static_cast<SpoolHandle*>(printer);
    if (h == nullptr || !h->inDocument) return FALSE;
    switch (h->kind) {
    case SpoolKind::Recording:
        if (h->recording->Fails("EndDocPrinter")) {
            h->inDocument = false;
            return FALSE;
        }
        h->recording->Update([&](std::vector<platform::RecordedDocument>& docs) { docs[h->doc].ended = true; });
        h->inDocument = false;
        return TRUE;
    case SpoolKind::File: {
        // Its number now, so that the folder keeps the order the documents ended in; written by
        // the spooler, to the system and not forced to the disk (a slip is a printout).
        h->document.number = NextSpoolNumber(h->document.folder);
        h->inDocument = false;
        CFileSpooler::Get().Hand(std::move(h->document));
        h->document = SpoolJob{};
        return TRUE;
    }
    case SpoolKind::Cups:
        h->inDocument = false;
        return cupsFinishDocument(CUPS_HTTP_DEFAULT, h->name.c_str()) == IPP_STATUS_OK ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL ClosePrinter(HANDLE printer) {
    auto* h = static_cast<SpoolHandle*>(printer);
    if (h == nullptr) return FALSE;
    AbandonDocument(h);
    delete h;
    return TRUE;
}

namespace platform {

void AllowChosenPrintFile(const std::filesystem::path& file) {
    if (!file.is_absolute()) return;
    std::lock_guard lock(gChosenLock);
    gChosenFiles.insert(file.lexically_normal());
}

std::filesystem::path SpoolFolder() { return SpoolFolderText(); }

void WaitForSpooler() { CFileSpooler::Get().WaitIdle(); }

void SetSpoolFailureHandler(void (*handler)(const std::string& document)) { gSpoolFailureHandler = handler; }

std::vector<std::filesystem::path> SpooledDocuments() {
    WaitForSpooler();
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SpoolFolder(), ec)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".pdf" || ext == ".prn") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString PrinterFixedFace() {
    static const QString face = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* wanted : {"Liberation Mono", "DejaVu Sans Mono"})
            if (families.contains(QString::fromLatin1(wanted))) return QString::fromLatin1(wanted);
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return face;
}

CRecordingPrinter::CRecordingPrinter() {
    metrics.tmHeight = 100;
    metrics.tmAscent = 80;
    metrics.tmDescent = 20;
    metrics.tmAveCharWidth = 50;
    metrics.tmMaxCharWidth = 50;
    metrics.tmWeight = FW_NORMAL;
    metrics.tmDigitizedAspectX = kPrinterDpi;
    metrics.tmDigitizedAspectY = kPrinterDpi;
}

std::vector<RecordedDocument> CRecordingPrinter::Documents() const {
    std::lock_guard guard(m_lock);
    return m_docs;
}

std::vector<std::string> CRecordingPrinter::Contexts() const {
    std::lock_guard guard(m_lock);
    return m_contexts;
}

bool CRecordingPrinter::Fails(const std::string& call) const {
    std::lock_guard guard(m_lock);
    return std::find(fail.begin(), fail.end(), call) != fail.end();
}

void CRecordingPrinter::AddContext(const std::string& text) {
    std::lock_guard guard(m_lock);
    m_contexts.push_back(text);
}

size_t CRecordingPrinter::BeginDocument(const std::string& docName, bool raw) {
    std::lock_guard guard(m_lock);
    RecordedDocument doc;
    doc.name = docName;
    doc.raw = raw;
    m_docs.push_back(std::move(doc));
    return m_docs.size() - 1;
}

void CRecordingPrinter::Update(const std::function<void(std::vector<RecordedDocument>&)>& fn) {
    std::lock_guard guard(m_lock);
    fn(m_docs);
}

void InstallRecordingPrinter(std::shared_ptr<CRecordingPrinter> printer) {
    std::lock_guard guard(gPrinterLock);
    gRecordingPrinter = std::move(printer);
}

}  // namespace platform
