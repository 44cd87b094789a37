// The program's exports: the few calls the dialog page makes. Texts travel
// through the program's memory: the page writes a command into a block it
// got from quillane_alloc; a call's answer stays in one buffer, read
// through quillane_result_data and quillane_result_size until the next
// call that answers with text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "web/page_session.h"

#define QUILLANE_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

std::unique_ptr<web::PageSession> session;
std::string result;

int32_t Answer(std::string text) {
  result = std::move(text);
  return static_cast<int32_t>(result.size());
}

}  // namespace

// Starts the session with this seed (ending one already started); 0 when
// the plug-in cannot be loaded or a dialog of the session waits (its
// unwound call still uses the host), with the reason as the result.
QUILLANE_EXPORT("quillane_open") int32_t QuillaneOpen(int64_t seed) {
  if (session && session->waiting()) return Answer("a dialog is open: finish it first"), 0;
  session.reset();
  session = std::make_unique<web::PageSession>(static_cast<uint64_t>(seed < 0 ? 0 : seed));
  if (session->ok()) return 1;
  Answer(session->error());
  session.reset();
  return 0;
}

QUILLANE_EXPORT("quillane_alloc") void* QuillaneAlloc(uint32_t size) { return std::malloc(size == 0 ? 1 : size); }
QUILLANE_EXPORT("quillane_free") void QuillaneFree(void* block) { std::free(block); }
QUILLANE_EXPORT("quillane_result_data") const char* QuillaneResultData() { return result.data(); }
QUILLANE_EXPORT("quillane_result_size") uint32_t QuillaneResultSize() { return static_cast<uint32_t>(result.size()); }

// A command of the page (see PageSession::Command) of size bytes at text;
// the reply is the result. 1: an action the caller hands to the waiting
// dialog by resuming it. A use of the filter waits inside its dialog: the
// call unwinds to the page at each wait.
QUILLANE_EXPORT("quillane_command") int32_t QuillaneCommand(const char* text, uint32_t size) {
  if (!session) return Answer(R"({"error":"the session has not started","status":503})"), 0;
  const web::CommandResult done = session->Command(std::string(text, size));
  result = session->reply();
  return static_cast<int32_t>(done);
}

// The reply to the last command (the result), also while the command is
// still at work in a dialog; returns its size.
QUILLANE_EXPORT("quillane_reply") int32_t QuillaneReply() { return session ? Answer(session->reply()) : Answer("{}"); }

// Whether a dialog waits for the person.
QUILLANE_EXPORT("quillane_waiting") int32_t QuillaneWaiting() { return session && session->waiting() ? 1 : 0; }

// The status of the last use of the filter, as the host formats it.
QUILLANE_EXPORT("quillane_last_status") int32_t QuillaneLastStatus() {
  return session ? static_cast<int32_t>(session->lastStatus()) : 0;
}

// The open dialogs as JSON (the result); returns its size.
QUILLANE_EXPORT("quillane_dialogs") int32_t QuillaneDialogs() {
  return session ? Answer(session->DialogsJson()) : Answer("[]");
}

// The document's live art.
QUILLANE_EXPORT("quillane_art_count") uint32_t QuillaneArtCount() {
  return session ? static_cast<uint32_t>(session->host().document().liveArtCount()) : 0;
}

// The document exported in the format named by the size bytes at name
// ("svg", "json"); -1 for another format or no session.
QUILLANE_EXPORT("quillane_export") int32_t QuillaneExport(const char* name, uint32_t size) {
  if (!session) return -1;
  auto text = session->Export(std::string(name, size));
  if (!text) return -1;
  return Answer(std::move(*text));
}

// The page's state as the dialog server publishes it (the result), with
// documents of more drawable art than canvas_threshold pictured as the
// compact list of their art; returns its size.
QUILLANE_EXPORT("quillane_state") int32_t QuillaneState(uint32_t canvasThreshold) {
  if (!session) return Answer("{}");
  return Answer(session->StateJson(canvasThreshold));
}

// The picture of the last state (SVG text, or the compact list of art) as
// the result; returns its size.
QUILLANE_EXPORT("quillane_picture") int32_t QuillanePicture() {
  return session ? Answer(session->picture()) : Answer("");
}

// Adds the symbols of the person's file: its name (name_size bytes at
// name) and its bytes (size bytes at text). The reply, as the dialog
// server's, is the result; returns its size.
QUILLANE_EXPORT("quillane_add_symbols")
int32_t QuillaneAddSymbols(const char* name, uint32_t nameSize, const char* text, uint32_t size) {
  if (!session) return Answer(R"({"error":"the session has not started","status":503})");
  session->AddSymbols(std::string(name, nameSize), std::string(text, size));
  return Answer(session->reply());
}

// The art of the last state's canvas picture as the page's view shows it
// (the result; see app::dialog::ViewArt): width x height pixels, scale per
// point, from the page point (left, top) down. -1 when the picture is SVG
// or the view cannot be drawn for.
QUILLANE_EXPORT("quillane_view") int32_t QuillaneView(double left, double top, double scale, uint32_t width,
                                                      uint32_t height) {
  if (!session) return -1;
  auto art = session->ViewArt({left, top, scale, width, height});
  if (!art) return -1;
  return Answer(std::move(*art));
}

// Symbol `index` of the document as an SVG image of its bounds (the
// result); -1 when the document has no such symbol.
QUILLANE_EXPORT("quillane_symbol_image") int32_t QuillaneSymbolImage(int32_t index) {
  if (!session) return -1;
  auto image = session->SymbolImage(index);
  if (!image) return -1;
  return Answer(std::move(*image));
}

// The document's design file as the result; returns its size.
QUILLANE_EXPORT("quillane_save_design") int32_t QuillaneSaveDesign() {
  return session ? Answer(session->SaveDesign()) : Answer("");
}

// Opens the design file of text_size bytes at text, named by the
// name_size bytes at name (PageSession::OpenDesign); the reply, as a
// command's, is the result.
QUILLANE_EXPORT("quillane_open_design") int32_t QuillaneOpenDesign(const char* name, uint32_t nameSize,
                                                                  const char* text, uint32_t textSize) {
  if (!session) return Answer(R"({"error":"the session has not started","status":503})");
  session->OpenDesign(std::string(name, nameSize), std::string(text, textSize));
  return Answer(session->reply());
}
