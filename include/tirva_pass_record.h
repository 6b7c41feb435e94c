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
  // and is also recorded; a record begun anew forgets the last one.
  void begin();
  // The streams get their own buffers back.
  void end();
  bool recording() const { return recording_; }

  // Writes everything recorded again, in order: the text as written, each
  // clock line with the seconds since `start`, each benchmark line of the
  // reasoner as a call that found what the recorded one found.
  void giveAgain(DataManager& registry, std::clock_t start) const;

  // Where the running pass's record is, while one records.
  static PassRecord* active();

  // Recorded by the hooks below.
  struct Event {
    enum Kind { Text, Flush, Clock, ReasonerCall } kind;
    int stream;  // 0 std::cout, 1 std::cerr
    std::string text;
    unsigned solutions;
    std::vector<const char*> ids;  // atom ids, which live as long as the model
  };
  void noteText(int stream, const char* s, std::streamsize n);
  void noteFlush(int stream);
  void noteClock() { events_.push_back(Event{Event::Clock, 1, std::string(), 0, {}}); }
  void noteReasonerCall(unsigned solutions, const std::vector<const char*>* ids);

 private:
  friend void tirva_searchClockLine(std::clock_t start);
  class Tee;
  std::vector<Event> events_;
  std::unique_ptr<Tee> out_, err_;
  bool recording_ = false;
};
