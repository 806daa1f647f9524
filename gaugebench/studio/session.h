// The studio's live session: the bench's run in real time, driven by the page. The page's commands
// become events of the run at the next update, each written as the scenario line that does the same;
// every update's state (slots, status variables, key events, findings) and its mix go to the open
// pages; "Save as scenario" writes the session's lines with the slot states seen after each. After an
// edit of its files the session's actions so far are replayed, so that the saved scenario holds the
// whole session, its expectations as the edited files produce them.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gaugebench/inputs/inputs.h"
#include "gaugebench/run/bench_run.h"
#include "gaugebench/studio/page_messages.h"
#include "gaugebench/studio/server.h"

namespace gaugebench {

// What the server's thread and the run's share.
struct StudioLink {
    std::mutex mutex;
    std::string greeting; // the panel and its state, for a page that opens
    std::vector<PageCommand> commands;
    std::vector<std::string> bitmaps; // the panel picture's bitmaps by id: the only files the page gets
};

// The panel's bitmap of that id, read from the table the session keeps. False when there is none.
bool ReadPanelBitmap(StudioLink& link, std::size_t id, std::string& bytes);

// A message that tells the pages of an error.
std::string ErrorMessage(const std::string& text);

// The server's handler of a page's text message: queued for the run, or refused with the reason (the
// reply to that page).
std::string TakePageMessage(StudioLink& link, const std::string& text);

// A session's actions and what followed them, as scenario lines at their updates.
struct SessionLine {
    std::int32_t update = 0;
    std::string command;
    bool scripted = false; // an event of the scenario given to the studio, which plays it again itself
};

// What a session did, kept across an edit of its files: its actions (no expectations) at their updates
// and the update it reached. The next session replays them against the edited files.
struct SessionSoFar {
    std::vector<SessionLine> actions;
    std::int32_t update = 0;
};

struct SessionSetup {
    std::string header;                 // the saved scenario's first lines: aircraft, panel, root, ini, gauges
    std::string outFolder;              // where "Save as scenario" writes (absolute)
    std::string notice;                 // said on the page as the session starts ("reloaded: ...")
    std::vector<WindowPicture> windows; // the aircraft's 2D windows, for the panel's picture
    std::function<bool()> stop;         // asked at every update: true ends the session
    // The actions of the session before an edit: replayed at their updates, as fast as the machine
    // goes, before the page drives the session again from the update it had reached; then kept up to
    // date for the next edit. None: a session of its own.
    SessionSoFar* soFar = nullptr;
};

// The scenario of a session: the header, the actions with their expectations, and its end.
std::string SessionScenario(const std::string& header, const std::vector<SessionLine>& lines, std::int32_t end);

// The scenario line of a page's click or set command ("click 2 LeftSingle in \"Gauge\"",
// "set A:GEAR TOTAL PCT EXTENDED 50 percent"); empty with the reason when it cannot be one.
std::string CommandLine(const PageCommand& command, const XmlPanel& panel, std::string& error);

// A scenario's event as the line that does it again: its text as written, a click's names quoted where
// they need it.
std::string ScriptedLine(const ScenarioEvent& event);

// Runs the session until setup.stop() says so. The scenario's events play at their times, the page's
// actions on top of them; both go into the saved scenario. False with the errors when the run could not start.
bool RunStudioSession(const Scenario& scenario, RunOptions options, const SessionSetup& setup, StudioLink& link,
                      StudioServer& server, std::vector<std::string>& errors);

} // namespace gaugebench
