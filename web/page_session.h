// The stand-in host behind the static dialog page: the host with the linked
// plug-in, its document and seed, driven by the page's calls (page_api.cpp).
//
// Everything runs on the page's one thread. Inside a modal dialog the host
// asks Next for the person's next action; Next calls the page's import
// quillane_wait_action, which the build's Asyncify pass lets unwind to the
// page: the page goes on running (and may call the other exports, which
// read the open dialog and the document) until the person acts, then
// resumes the wait with the action.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialog/page_state.h"
#include "app/dialog/request_checks.h"
#include "sim/host.h"
#include "sim/user_actions.h"

namespace web {

// What a command of the page asks of the caller.
enum class CommandResult : int32_t {
  kDone = 0,    // carried out (or refused: the reply says so)
  kAction = 1,  // an action for the open dialog: resume its wait
};

class PageSession : public sim::DialogDriver {
 public:
  // The host with the linked plug-in, start-up sent. ok() tells whether
  // the plug-in could be loaded (error() says why not).
  explicit PageSession(uint64_t seed);
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;
  ~PageSession() override;

  bool ok() const { return host_ != nullptr; }
  const std::string& error() const { return error_; }
  sim::Host& host() { return *host_; }
  uint64_t seed() const { return seed_; }

  // Reads a command of the page, in the JSON the dialog server takes
  // ({"menu":"filter"}, {"action":"set","item":4,"value":25}, ...), and
  // carries out a menu command; the reply (JSON, as the server's) is in
  // reply(). A menu command while a dialog waits, and an action while none
  // does, are refused. An action is kept for the dialog's wait, which the
  // caller resumes.
  CommandResult Command(const std::string& text);
  const std::string& reply() const { return reply_; }
  // Whether a modal dialog waits for the person's next action.
  bool waiting() const { return waiting_; }
  // The status of the last use of the filter.
  Status lastStatus() const { return lastStatus_; }
  // The open dialogs, outermost first, as the dialog page draws them.
  std::string DialogsJson();
  // The document in SVG ("svg") or JSON ("json"), recording the design as
  // quillane render does; nothing for another format.
  std::optional<std::string> Export(const std::string& format);
  // The design file of the document (app/outputs/design_file.h).
  std::string SaveDesign();
  // Makes the document the design of a design file (its symbols, values
  // and seed, the arrangement made again); the reply says how it went, as
  // the dialog server's does. Refused while a dialog waits.
  void OpenDesign(const std::string& fileName, const std::string& text);

  // The page's state, in the JSON the dialog server publishes: the open
  // dialogs, the filters, the formats, the seed, the last message, the
  // document's summary and its picture's entry. The picture is made again
  // when the document may have changed; a document with more drawable art
  // than canvasThreshold is pictured as the compact list of its art.
  std::string StateJson(uint64_t canvasThreshold);
  // The picture of the last state: SVG text or the compact list of art.
  const std::string& picture() const { return picture_; }
  // Adds the symbols of a file the person gave (its name and bytes) to the
  // document, read as quillane render --symbols reads a file; the reply is
  // the dialog server's: {"symbol": the first one's index, ...}, or the
  // error (409 while a dialog is open, 400 for a file that is refused).
  void AddSymbols(const std::string& fileName, const std::string& text);
  // The art of the last state's picture as the page's view shows it
  // (app::dialog::ViewArt); nothing when the picture is SVG, or the view
  // cannot be drawn for.
  std::optional<std::string> ViewArt(const app::dialog::ArtView& view) const;
  // Symbol `index` as an SVG image of its bounds; nothing for no such symbol.
  std::optional<std::string> SymbolImage(int64_t index);

  std::optional<sim::UserAction> Next(const sim::DialogModel& dialog, sim::Host& host) override;

 private:
  void Reply(int status, const std::string& message);
  void Note(const std::string& message);
  // The filter menu: the dialog, then on OK the result made again right
  // after the seed, as quillane render makes it.
  Status FilterFromSeed();
  // Notes how a use of the filter ended.
  void Finished(const std::string& what, Status status);
  // A new seed for the dialog's Shuffle, other than the one in use.
  uint64_t NewSeed();

  std::ostringstream log_;  // the session's lines; the page does not show them
  std::unique_ptr<sim::Host> host_;
  std::string error_;
  uint64_t seed_ = 0;
  double symbolSize_ = 0;  // what the exports record: the opened design's
  std::string reply_;
  bool waiting_ = false;
  Status lastStatus_ = kNoError;
  std::optional<sim::UserAction> action_;  // handed to the waiting dialog
  struct OpenDialog {
    const sim::DialogModel* model;
    uint64_t serial;
  };
  std::vector<OpenDialog> serials_;  // the open dialogs, outermost first
  uint64_t dialogSerial_ = 0;
  std::string message_;     // the status line's text
  std::string statusText_;  // the last status, as the host formats it
  uint64_t edits_ = 0;      // changes made to the document outside the plug-in
  std::mt19937_64 seeds_{std::random_device{}()};  // the Shuffle's seeds
  // The picture: made again when its signature (what the document's look
  // depends on) changes.
  std::string picture_;
  std::vector<sim::Bounds> centred_;  // the symbols' bounds, for the canvas's views
  std::string pictureSignature_;
  std::string pictureKind_ = "svg";
  uint64_t pictureVersion_ = 0;
  size_t pictureCount_ = 0;
  double frame_[4] = {0, 0, 0, 0};  // the canvas's art frame
  double size_[2] = {0, 0};         // the SVG picture's size
};

}  // namespace web
