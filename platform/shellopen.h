// Opening a document with the desktop's viewer for its kind: the document is named as a file,
// never as a command line, so nothing in its name is run.
#pragma once

#include <functional>
#include <string>

namespace platform {

// true when the desktop took the document.
bool OpenDocument(const std::string& localPath);

// Tests see the documents instead of a viewer opening.
using OpenDocumentHook = std::function<bool(const std::string& localPath)>;
void SetOpenDocumentHook(OpenDocumentHook hook);

}  // namespace platform
