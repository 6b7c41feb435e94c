// A pass of the diagnosis search recorded as it writes: both trace streams
// pass through a tee that forwards every piece at once (so what reaches
// the terminal or the files, and in which order, is unchanged) and keeps a
// copy. Clock lines and the reasoner's benchmark lines are kept as what
// they are, so that a pass given again writes its own clock readings and
// numbers its benchmark lines on. Once a rank bound decides something in
// the pass, the record stops keeping: that pass is never given again.
#include "tirva_pass_record.h"

#include <iostream>
#include <streambuf>

#include "DataManager.h"

namespace {

PassRecord* running = nullptr;

double seconds(std::clock_t start) { return static_cast<double>(std::clock() - start) / 1000000.0; }

void clockLine(std::clock_t start) { std::cerr << "Time : " << seconds(start) << "\n"; }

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

void PassRecord::begin(const long* exclusions) {
  end();
  events_.clear();
  text_.clear();
  ids_.clear();
  exclusions_ = exclusions;
  exclusionsAtBegin_ = *exclusions;
  spoiledAtEnd_ = false;
  out_.reset(new Tee(std::cout, 0, this));
  err_.reset(new Tee(std::cerr, 1, this));
  recording_ = true;
  running = this;
}

void PassRecord::end() {
  if (!recording_) return;
  spoiledAtEnd_ = spoiled();
  err_.reset();
  out_.reset();
  recording_ = false;
  if (running == this) running = nullptr;
}

bool PassRecord::spoiled() const {
  return recording_ ? *exclusions_ != exclusionsAtBegin_ : spoiledAtEnd_;
}

void PassRecord::noteText(int stream, const char* s, std::streamsize n) {
  if (spoiled()) return;
  const size_t at = text_.size();
  text_.append(s, static_cast<size_t>(n));
  if (!events_.empty() && events_.back().kind == Event::Text && events_.back().stream == stream) {
    events_.back().end = text_.size();
    return;
  }
  events_.push_back(Event{Event::Text, stream, at, text_.size(), 0});
}

void PassRecord::noteFlush(int stream) {
  if (spoiled()) return;
  // A flush right after another of the same stream writes nothing.
  if (!events_.empty() && events_.back().kind == Event::Flush && events_.back().stream == stream) return;
  events_.push_back(Event{Event::Flush, stream, 0, 0, 0});
}

void PassRecord::noteClock() {
  if (!spoiled()) events_.push_back(Event{Event::Clock, 1, 0, 0, 0});
}

void PassRecord::noteReasonerCall(unsigned solutions, const std::vector<const char*>* ids) {
  if (spoiled()) return;
  const size_t at = ids_.size();
  if (ids != nullptr) ids_.insert(ids_.end(), ids->begin(), ids->end());
  events_.push_back(Event{Event::ReasonerCall, 0, at, ids_.size(), solutions});
}

void PassRecord::giveAgain(DataManager& registry, std::clock_t start) const {
  for (const Event& e : events_) {
    std::ostream& stream = e.stream == 0 ? std::cout : std::cerr;
    switch (e.kind) {
      case Event::Text:
        stream.write(text_.data() + e.begin, static_cast<std::streamsize>(e.end - e.begin));
        break;
      case Event::Flush:
        stream.flush();
        break;
      case Event::Clock:
        clockLine(start);
        break;
      case Event::ReasonerCall: {
        // A call not made takes no time.
        std::vector<const char*> ids(ids_.begin() + static_cast<long>(e.begin),
                                     ids_.begin() + static_cast<long>(e.end));
        registry.addItmsBmkEntry(0.0, e.solutions, &ids);
        break;
      }
    }
  }
}

void tirva_searchClockLine(std::clock_t start) {
  PassRecord* r = running;
  if (r == nullptr) {
    clockLine(start);
    return;
  }
  // The reading goes out as it is, and is kept as a reading.
  std::streambuf* tee = std::cerr.rdbuf();
  std::cerr.rdbuf(r->err_->own());
  clockLine(start);
  std::cerr.rdbuf(tee);
  r->noteClock();
}
