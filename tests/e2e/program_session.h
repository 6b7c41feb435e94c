// An interactive program driven as it runs: the test writes its input a
// piece at a time, reads what it writes, sends it signals and waits for its
// end. The program starts with every signal at its default action and none
// blocked, as a program started from an interactive shell's foreground
// does, whatever the test itself inherited (a test started in the
// background of a script has interrupts ignored).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ProgramSession {
 public:
  // Pipes: the standard input is a pipe and both output streams another.
  // Terminal: the three streams are a pseudo-terminal that the program has
  // for its controlling terminal, so that the interrupt key written to it
  // (writeInput("\x03")) interrupts the program as a user's Ctrl-C does.
  enum class Input { Pipes, Terminal };

  // ignored: signals the program starts with ignored.
  ProgramSession(const std::string& program, const std::vector<std::string>& args, Input input,
                 const std::vector<int>& ignored = {});
  ~ProgramSession();
  ProgramSession(const ProgramSession&) = delete;
  ProgramSession& operator=(const ProgramSession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Everything the program wrote so far.
  const std::string& text() const { return text_; }

  void writeInput(const std::string& text) const;
  // Reads until the output holds part at or after from (true), or the
  // output ends or seconds pass (false).
  bool readUntil(const std::string& part, size_t from, int seconds);
  bool signal(int sig) const;
  // Stops reading the output and waits until the program waits to write
  // to its full output pipe: it stands still at that point of its work
  // until the test reads again (readUntil, wait).
  bool heldOnOutput(int seconds) const;
  // Sends sig and waits until the program has taken it (its handler done)
  // or ignored it.
  bool signalTaken(int sig, int seconds) const;
  // Waits until the program has read everything written to its input pipe.
  bool inputRead(int seconds) const;
  // Waits until the program catches sig (a handler of its own is set).
  bool catching(int sig, int seconds) const;
  // Reads the output to its end and waits for the program's end: its wait
  // status, or -1 when it did not end within seconds (it is killed then).
  int wait(int seconds);

 private:
  // The state letter of the program's /proc stat line ('R', 'S', ...).
  char state() const;
  // The signals of the program's status line "<field>:\t<hex mask>".
  unsigned long long statusMask(const char* field) const;

  pid_t pid_ = -1;
  int in_ = -1;   // the program's input
  int out_ = -1;  // its output
  std::string text_;
};
