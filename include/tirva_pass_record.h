// One pass of the diagnosis search as it ran: every piece of text it wrote
// to std::cout and std::cerr in order (with the flushes), its clock lines
// and the reasoner's benchmark lines. A pass whose outcome no rank bound
// limited runs again, under a higher bound, exactly as it ran: the search
// gives the record again in place of running it.
#pragma once

#include <ctime>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class DataManager;
class PassRecord;

// "Time : " and the seconds since start, a line on std::cerr; a recording
// pass keeps it as a clock reading, to be read again when given again.
void tirva_searchClockLine(std::clock_t start);

class PassRecord {
 public:
  PassRecord();
  ~PassRecord();
  PassRecord(const PassRecord&) = delete;
  PassRecord& operator=(const PassRecord&) = delete;

  // From here on, what std::cout and std::cerr receive still reaches them
  // and is also recorded; a record begun anew forgets the last one. The
  // record is spoiled once `exclusions` (the reasoner's count of outcomes
  // that a rank bound decided) moves.
  void begin(const long* exclusions);
  // The streams get their own buffers back.
  void end();
  bool recording() const { return recording_; }

  // Writes everything recorded again, in order: the text as written, each
  // clock line with the seconds since `start`, each benchmark line of the
  // reasoner as a call that found what the recorded one found.
  void giveAgain(DataManager& registry, std::clock_t start) const;

  // Where the running pass's record is, while one records.
  static PassRecord* active();

  // Recorded by the hooks below. A record spoiled (a rank bound decided
  // something while it ran) keeps nothing more: it will not be given again.
  void noteText(int stream, const char* s, std::streamsize n);
  void noteFlush(int stream);
  void noteClock();
  void noteReasonerCall(unsigned solutions, const std::vector<const char*>* ids);
  bool spoiled() const;

 private:
  friend void tirva_searchClockLine(std::clock_t start);
  class Tee;
  // One event: text of a stream (text_[begin, end)), a flush of it, a
  // clock line, or a call of the reasoner that found `solutions` with the
  // atom ids ids_[begin, end), which live as long as the model.
  struct Event {
    enum Kind { Text, Flush, Clock, ReasonerCall } kind;
    int stream;  // 0 std::cout, 1 std::cerr
    size_t begin, end;
    unsigned solutions;
  };
  std::vector<Event> events_;
  std::string text_;
  std::vector<const char*> ids_;
  const long* exclusions_ = nullptr;
  long exclusionsAtBegin_ = 0;
  std::unique_ptr<Tee> out_, err_;
  bool recording_ = false;
  bool spoiledAtEnd_ = false;
};
