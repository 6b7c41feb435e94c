// A pass of the diagnosis search recorded as it writes: both trace streams
// pass through a tee that forwards every piece at once (so what reaches
// the terminal or the files, and in which order, is unchanged) and keeps a
// copy. Clock lines and the reasoner's benchmark lines are kept as what
// they are, so that a pass given again writes its own clock readings and
// numbers its benchmark lines on.
#include "tirva_pass_record.h"

#include <iostream>
#include <streambuf>

#include "DataManager.h"

namespace {

PassRecord* running = nullptr;

double seconds(std::clock_t start) { return static_cast<double>(std::clock() - start) / 1000000.0; }

}  // namespace

// Forwards to the stream's own buffer without holding anything back, and
// tells the record what went through.
class PassRecord::Tee : public std::streambuf {
 public:
  Tee(std::ostream& stream, int index, PassRecord* record)
      : stream_(stream), own_(stream.rdbuf()), index_(index), record_(record) {
    stream_.rdbuf(this);
  }
  ~Tee() override { stream_.rdbuf(own_); }
  Tee(const Tee&) = delete;
  Tee& operator=(const Tee&) = delete;

  // Writes to the stream's own buffer, unrecorded (a clock line).
  std::streambuf* own() const { return own_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    record_->noteText(index_, &ch, 1);
    return own_->sputc(ch);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    record_->noteText(index_, s, n);
    return own_->sputn(s, n);
  }
  int sync() override {
    record_->noteFlush(index_);
    return own_->pubsync();
  }

 private:
  std::ostream& stream_;
  std::streambuf* own_;
  int index_;
  PassRecord* record_;
};

PassRecord::PassRecord() = default;

PassRecord::~PassRecord() { end(); }

PassRecord* PassRecord::active() { return running; }

void PassRecord::begin() {
  end();
  events_.clear();
  out_.reset(new Tee(std::cout, 0, this));
  err_.reset(new Tee(std::cerr, 1, this));
  recording_ = true;
  running = this;
}

void PassRecord::end() {
  if (!recording_) return;
  err_.reset();
  out_.reset();
  recording_ = false;
  if (running == this) running = nullptr;
}

void PassRecord::noteText(int stream, const char* s, std::streamsize n) {
  if (!events_.empty() && events_.back().kind == Event::Text && events_.back().stream == stream) {
    events_.back().text.append(s, static_cast<size_t>(n));
    return;
  }
  events_.push_back(Event{Event::Text, stream, std::string(s, static_cast<size_t>(n)), 0, {}});
}

void PassRecord::noteFlush(int stream) {
  // A flush right after another of the same stream writes nothing.
  if (!events_.empty() && events_.back().kind == Event::Flush && events_.back().stream == stream) return;
  events_.push_back(Event{Event::Flush, stream, std::string(), 0, {}});
}

void PassRecord::noteReasonerCall(unsigned solutions, const std::vector<const char*>* ids) {
  Event e{Event::ReasonerCall, 0, std::string(), solutions, {}};
  if (ids != nullptr) e.ids = *ids;
  events_.push_back(std::move(e));
}

void PassRecord::giveAgain(DataManager& registry, std::clock_t start) const {
  for (const Event& e : events_) {
    std::ostream& stream = e.stream == 0 ? std::cout : std::cerr;
    switch (e.kind) {
      case Event::Text:
        stream.write(e.text.data(), static_cast<std::streamsize>(e.text.size()));
        break;
      case Event::Flush:
        stream.flush();
        break;
      case Event::Clock:
        std::cerr << "Time : " << seconds(start) << "\n";
        break;
      case Event::ReasonerCall: {
        // A call not made takes no time.
        std::vector<const char*> ids = e.ids;
        registry.addItmsBmkEntry(0.0, e.solutions, &ids);
        break;
      }
    }
  }
}

void tirva_searchClockLine(std::clock_t start) {
  PassRecord* r = running;
  if (r == nullptr) {
    std::cerr << "Time : " << seconds(start) << "\n";
    return;
  }
  // The reading goes out as it is, and is kept as a reading.
  std::streambuf* tee = std::cerr.rdbuf();
  std::cerr.rdbuf(r->err_->own());
  std::cerr << "Time : " << seconds(start) << "\n";
  std::cerr.rdbuf(tee);
  r->noteClock();
}
