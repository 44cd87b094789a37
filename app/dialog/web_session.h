// The stand-in host driven from a web page.
//
// The plug-in is only ever called on one thread, the host thread, which runs
// Run(): start-up, then the page's commands one at a time, then shut-down.
// The server's threads never touch the host: they hand each request to the
// host thread as a task and wait for its reply. Inside a modal dialog the
// host thread waits in Next (this is the dialog manager's DialogDriver) for
// the page's next action, and carries out the other tasks (exports, state)
// while it waits.
//
// After every change the host thread publishes the state to the page
// (state_feed.h). One page at a time drives the session (page_claim.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/dialog/page_claim.h"
#include "app/dialog/page_state.h"
#include "app/dialog/reply.h"
#include "app/dialog/request_checks.h"
#include "app/dialog/state_feed.h"
#include "app/dialog/task_queue.h"
#include "app/symbols/svg_symbols.h"
#include "sim/host.h"
#include "sim/user_actions.h"

namespace app::dialog {

struct SessionOptions {
  // A page that has not been heard from for this long is gone: its dialog
  // is cancelled and another page may take the session.
  std::chrono::milliseconds disconnectTimeout{10000};
  // Documents with more drawable art than this are sent as a compact list
  // of instances, drawn on a canvas, instead of an SVG picture.
  size_t canvasThreshold = 2000;
  uint64_t seed = 0;
  // Reads an uploaded SVG file into its symbols: one for a drawing, one
  // for each <symbol> of a symbol library (nothing, with the reason).
  std::function<std::optional<std::vector<SymbolFile>>(const std::string& name, const std::string& text,
                                                       std::string* error)>
      readSymbol;
  // The side of the square the symbols were scaled to fit (--symbol-size),
  // which the exports record; 0: as drawn.
  double symbolSize = 0;
};

class WebSession : public sim::DialogDriver {
 public:
  WebSession(sim::Host& host, SessionOptions options);
  ~WebSession() override;

  // --- the host thread ---
  // Sends start-up, carries out the page's commands until Quit, cancels a
  // dialog left open, sends shut-down.
  void Run();
  std::optional<sim::UserAction> Next(const sim::DialogModel& dialog, sim::Host& host) override;

  // --- any thread ---
  // Makes client the page that drives the session: 200 with the client id,
  // or 409 while another page drives it.
  Reply Claim(const std::string& client);
  // Whether client drives the session; notes that it was heard from.
  bool Owns(const std::string& client);
  // The state once its version is above `since`, or after `wait`, with
  // the picture when the page holds another (StateFeed::Wait); the page
  // is there while it waits.
  Reply State(uint64_t since, std::chrono::milliseconds wait, std::optional<uint64_t> pictureHeld = std::nullopt);
  // The picture of the last published state: SVG text, or the compact list
  // of art (little-endian float32 records: symbol, a, b, c, d, tx, ty).
  Reply Picture();
  // The art of the last published picture as the page's view shows it
  // (ViewArt), with the picture's version in X-Quillane-Picture-Version;
  // 404 when the picture is not drawn on the canvas, 400 for a view that
  // cannot be drawn for. Made from the picture's own copy of the art,
  // without the host thread, which may be at work.
  Reply View(const ArtView& view);
  // One symbol's artwork as an SVG image of its bounds.
  Reply SymbolImage(int64_t index);
  Reply Submit(const Command& command);
  // The document in a format of the output table ("svg", "pdf", ...), the
  // bytes quillane render writes, with the design it records.
  Reply Export(const std::string& format);
  Reply Upload(const std::string& fileName, const std::string& text);
  // The design file of the document (app/outputs/design_file.h).
  Reply SaveDesign();
  // Makes the document the design of a design file or an export (its
  // symbols, values and seed, the arrangement made again); 400 with the
  // reason for a file that gives no design the session can make.
  Reply OpenDesign(const std::string& fileName, const std::string& text);
  // Asks the session to end (Ctrl-C, or the page's Quit).
  void Quit();
  bool quitting() const { return quit_; }
  // Called once the session has ended and no more tasks will run.
  bool finished() const { return feed_.finished(); }

 private:
  // What a task ends with on the host thread: its reply, and what follows.
  struct Outcome {
    Reply reply;
    std::optional<sim::UserAction> action;  // the user's next action in the open dialog
    std::function<void()> then;             // work that goes on after the reply
    bool changed = false;                   // the state changed: publish it before the reply

    // The reply alone.
    static Outcome Answer(Reply reply);
    // A refusal: {"error": message}.
    static Outcome Refused(int status, const std::string& message);
    // A reply after a change of the state, which is published first.
    static Outcome Changed(Reply reply = Reply::Ok());
    // {"ok":true}, then the action in the open dialog.
    static Outcome Act(const sim::UserAction& action);
    // {"ok":true}, then work that goes on after the reply.
    static Outcome Then(std::function<void()> work);
  };
  // A task for the host thread: what it does in the dialog open then (or none).
  using Work = std::function<Outcome(const sim::DialogModel* dialog)>;

  // Waits for tasks and carries them out; in a dialog, returns the user's
  // next action (or the cancellation of a page that went away).
  std::optional<sim::UserAction> Serve(const sim::DialogModel* dialog);
  Reply Post(Work work);
  Outcome RunMenu(const Command& command);
  Outcome RunAction(const sim::DialogModel& dialog, const sim::UserAction& action);
  void SyncDialogs();
  void Publish();
  void Note(const std::string& message);
  // A new seed for the dialog's Shuffle, other than the one in use.
  uint64_t NewSeed();
  // The filter menu: the dialog, then on OK the result made again right
  // after the seed.
  Status FilterFromSeed();
  // Notes how a use of the filter ended.
  void Finished(const std::string& what, Status status);

  sim::Host& host_;
  SessionOptions options_;

  TaskQueue<Work, Reply> tasks_;  // the requests, for the host thread

  PageClaim claim_;              // the page that drives the session
  StateFeed feed_;               // the state, for the page
  std::atomic<bool> quit_{false};

  // The art of a picture drawn on the canvas, as published: the compact
  // list and its symbols' bounds, which the page's views are made from.
  struct CanvasArt {
    std::shared_ptr<const std::string> compact;
    std::vector<sim::Bounds> centred;
    uint64_t version = 0;
  };
  mutable std::mutex canvasMutex_;
  std::shared_ptr<const CanvasArt> canvas_;  // null while the picture is SVG

  // Host thread only.
  bool busy_ = false;
  uint64_t seed_ = 0;
  double symbolSize_ = 0;  // what the exports record: the option's, or the opened design's
  std::mt19937_64 seeds_{std::random_device{}()};
  uint64_t edits_ = 0;  // changes made to the document outside the plug-in
  uint64_t pictureVersion_ = 0;
  std::string pictureSignature_;
  std::string pictureKind_;
  double frame_[4] = {0, 0, 0, 0};  // the canvas's art frame
  double size_[2] = {0, 0};         // the SVG picture's size
  size_t pictureCount_ = 0;
  std::string message_;
  std::string lastStatus_;
  uint64_t dialogSerial_ = 0;
  struct OpenDialog {
    const sim::DialogModel* model;
    std::string name;
    int32_t resourceId;
    uint64_t serial;
  };
  std::vector<OpenDialog> serials_;  // the open dialogs, outermost first
};

}  // namespace app::dialog
