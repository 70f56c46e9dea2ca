// The debugging socket itself, served beside a brick on a pseudo-terminal: private to the user,
// one debugger at a time, lines checked, and a debugger that dies leaves the brick running.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "sim/debug_channel.h"
#include "sim/pty_brick.h"
#include "sim/sim_server.h"
#include "tests/support/counter_task.h"

using namespace std::chrono_literals;

namespace {

class TDebugger {
 public:
  explicit TDebugger(const std::string& path) {
    Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    Connected = ::connect(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~TDebugger() { Close(); }
  void Close() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }
  void Say(const std::string& text) {
    ASSERT_EQ(::send(Fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
  }
  // The next line that starts with `prefix`, waiting up to five seconds; "" if none came.
  std::string Await(const std::string& prefix) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      for (size_t nl; (nl = Buffer.find('\n')) != std::string::npos;) {
        const std::string line = Buffer.substr(0, nl);
        Buffer.erase(0, nl + 1);
        if (line.rfind(prefix, 0) == 0) return line;
      }
      pollfd fd{Fd, POLLIN, 0};
      if (std::chrono::steady_clock::now() > end || ::poll(&fd, 1, 100) < 0) return {};
      char chunk[4096];
      const ssize_t got = fd.revents ? ::read(Fd, chunk, sizeof chunk) : 0;
      if (fd.revents && got <= 0) return {};
      if (got > 0) Buffer.append(chunk, static_cast<size_t>(got));
    }
  }
  bool Connected = false;
  int Fd = -1;
  std::string Buffer;
};

class DebugChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/kelvaro-channel-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    Folder = folder;
    Path = Folder + "/brick.debug";
    ASSERT_TRUE(Brick.Start()) << Brick.ErrorText();
    ASSERT_TRUE(Channel.Start(Brick, Path)) << Channel.ErrorText();
  }
  void TearDown() override {
    Channel.Stop();
    Brick.Stop();
    ::rmdir(Folder.c_str());
  }
  void RunCounter() { Brick.WithBrick(::RunCounter); }
  int16_t Counter() { return Brick.WithBrickNow([](TSimBrick& b) { return b.Rcx.Variables[0]; }); }

  std::string Folder, Path;
  TPtyBrick Brick;
  TDebugChannel Channel;
};

TEST_F(DebugChannel, IsPrivateAndGreetsWithItsVersion) {
  struct stat info {};
  ASSERT_EQ(::lstat(Path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  TDebugger debugger(Path);
  ASSERT_TRUE(debugger.Connected);
  EXPECT_EQ(debugger.Await("kelvaro-debug"), "kelvaro-debug 1");
}

TEST_F(DebugChannel, ASecondDebuggerIsRefusedPolitely) {
  TDebugger first(Path);
  ASSERT_EQ(first.Await("kelvaro-debug"), "kelvaro-debug 1");
  TDebugger second(Path);
  EXPECT_EQ(second.Await("error"), "error busy: another debugger is connected to this brick");
  first.Say("state\n");
  EXPECT_EQ(first.Await("ok"), "ok state");
}

// A window that sends again lets go of the brick and comes back at once; the brick must not
// take the debugger that just went, its last line still unread, for one still there.
TEST_F(DebugChannel, ADebuggerThatComesBackAtOnceIsTaken) {
  for (int turn = 0; turn < 40; ++turn) {
    TDebugger gone(Path);
    ASSERT_EQ(gone.Await("kelvaro-debug"), "kelvaro-debug 1");
    gone.Say("pause\n");
    gone.Close();
    TDebugger next(Path);
    ASSERT_EQ(next.Await("kelvaro-debug"), "kelvaro-debug 1") << "turn " << turn;
  }
}

TEST_F(DebugChannel, BadLinesGetAnErrorAndTheLineAfterStillWorks) {
  TDebugger debugger(Path);
  debugger.Say(std::string(5000, 'x') + "\n");
  EXPECT_EQ(debugger.Await("error"), "error line too long");
  debugger.Say("fly\n");
  EXPECT_EQ(debugger.Await("error"), "error unknown command fly");
  debugger.Say("pause\n");
  EXPECT_EQ(debugger.Await("ok"), "ok pause");
}

// Paused, the brick's clock runs on for the tower while its tasks, timers and waits stand.
TEST_F(DebugChannel, WhilePausedTheTimersStandStill) {
  RunCounter();
  Brick.WithBrick([](TSimBrick& b) { b.Rcx.Execute({0xA1, 0}); });
  TDebugger debugger(Path);
  debugger.Say("pause\n");
  ASSERT_NE(debugger.Await("stopped"), "");
  const auto look = [this] {
    return Brick.WithBrickNow(
        [](TSimBrick& b) { return std::make_tuple(b.Now(), b.Rcx.Value(1, 0), b.Rcx.Variables[0]); });
  };
  const auto [then, timer, counter] = look();
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (std::get<0>(look()) < then + 500ms && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  const auto [now, timerNow, counterNow] = look();
  ASSERT_GE(now - then, 500ms);
  EXPECT_EQ(timerNow, timer);
  EXPECT_EQ(counterNow, counter);
  debugger.Say("continue\n");
  ASSERT_NE(debugger.Await("running"), "");
  while (std::get<2>(look()) == counter && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_GT(std::get<2>(look()), counter);
}

TEST_F(DebugChannel, ADebuggerThatDiesLeavesTheBrickRunning) {
  RunCounter();
  {
    TDebugger debugger(Path);
    debugger.Say("pause\n");
    ASSERT_NE(debugger.Await("stopped"), "");
  }
  const int16_t before = Counter();
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (Counter() < before + 5 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_GE(Counter(), before + 5);
  TDebugger next(Path);  // the brick takes the next debugger
  EXPECT_EQ(next.Await("kelvaro-debug"), "kelvaro-debug 1");
}

// What is already at the path: a socket an earlier run left is replaced, anything else is kept.
TEST(DebugChannelPath, ReplacesOnlyASocketLeftBehind) {
  char folder[] = "/tmp/kelvaro-channel-XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder));
  const std::string file = std::string(folder) + "/file.debug", left = std::string(folder) + "/left.debug";
  ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
  TPtyBrick brick;
  ASSERT_TRUE(brick.Start());
  TDebugChannel kept;
  EXPECT_FALSE(kept.Start(brick, file));
  EXPECT_NE(kept.ErrorText().find("exists and is not a socket"), std::string::npos) << kept.ErrorText();
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    left.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // gone without removing it
  }
  TDebugChannel replacing;
  EXPECT_TRUE(replacing.Start(brick, left)) << replacing.ErrorText();
  TDebugger debugger(left);
  EXPECT_EQ(debugger.Await("kelvaro-debug"), "kelvaro-debug 1");
  replacing.Stop();
  brick.Stop();
  ::unlink(file.c_str());
  ::rmdir(folder);
}

// A USB tower's socket gets its debugging socket beside it, private as the other.
TEST(DebugChannelPath, BesideTheUsbTowersSocket) {
  TSimServer server("kelvaro-rcxsim");
  TSimOptions options;
  options.Usb = true;
  ASSERT_TRUE(server.Start(options));
  const std::string path = server.Device() + ".debug";
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  server.Stop();
  EXPECT_NE(::lstat(path.c_str(), &info), 0);
}

}  // namespace
