/*
 * Reads a WAV file in blocks and delivers mono floats at 11025 Hz. open walks the header through a
 * Window and the constructor sizes the buffers once; read then asks fill for the input samples
 * around the current output position, and fill keeps a sliding run of them in in_. Two scales are
 * in play: pos_ and out_count_ count output samples, in_first_ and layout_.frames count input
 * frames. A file that shrinks while open lowers both totals.
 */
#include "wav/wav_stream.h"

#include <algorithm>
#include <new>
#include <utility>

namespace zeb {

using namespace wav_detail;

namespace {

constexpr std::uint64_t BLOCK_FRAMES = 4096;
constexpr std::size_t BLOCK_BYTES = 1 << 16;

// The file seen through one buffer of BLOCK_BYTES, for the header walk:
// chunk headers follow each other, so most lie in the block already read.
class Window {
  public:
    // No bigger than the file: a short file needs no full block.
    explicit Window(const platform::RegularFile& f)
        : f_(f), buf_(static_cast<std::size_t>(std::min<std::uint64_t>(BLOCK_BYTES, f.size()))) {}
    const std::uint8_t* at(std::uint64_t pos, std::size_t n) {
        if (pos >= first_ && pos + n <= first_ + len_) return buf_.data() + (pos - first_);
        // The caller keeps pos + n within the file size, so this difference cannot wrap and is at
        // least n.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(BLOCK_BYTES, f_.size() - pos));
        auto got = f_.read_at(pos, std::span(buf_.data(), std::max(want, n)));
        if (!got) {
            error = Error{got.error()};
            return nullptr;
        }
        first_ = pos;
        len_ = got.value();
        // The range lay inside the size taken at opening, so a short read means the file has
        // shrunk since.
        if (len_ < n) {
            error = Error{"il file si è accorciato durante la lettura"};
            return nullptr;
        }
        return buf_.data();
    }
    Error error;

  private:
    const platform::RegularFile& f_;
    std::vector<std::uint8_t> buf_;
    std::uint64_t first_ = 0;
    std::size_t len_ = 0;
};

} // namespace

Result<WavStream> WavStream::open(const std::filesystem::path& path) {
    try {
        auto f = platform::RegularFile::open(path);
        if (!f) return Error{f.error()};
        Window w(f.value());
        auto at = [&w](std::uint64_t pos, std::size_t n) { return w.at(pos, n); };
        Error io;
        auto l = find_layout(f.value().size(), at, io);
        // When a read fails, find_layout returns io, which stays empty; the real message is in
        // w.error and takes precedence.
        if (!l) return Error{w.error.text.empty() ? l.error() : w.error.text};
        return WavStream(std::move(f).value(), l.value());
    } catch (const std::bad_alloc&) {
        return Error{"memoria insufficiente"};
    }
}

WavStream::WavStream(platform::RegularFile f, const Layout& l)
    : file_(std::move(f)), layout_(l), out_count_(out_count(l.frames, l.rate)),
      ratio_(static_cast<double>(l.rate) / OUT_RATE) {
    if (l.coding == Coding::None) return; // less than one frame: no samples
    sample_bytes_ = wav_detail::sample_bytes(l.coding);
    // A 4-byte frame would allow 65536 / 4 = 16384 frames, cut to 4096; a frame above 65536 bytes
    // gives 0, raised to 1. frames is at least 1 here, so the upper bound is never below the
    // lower.
    per_read_ = std::clamp<std::uint64_t>(BLOCK_BYTES / l.frame, 1, std::min(BLOCK_FRAMES, l.frames));
    // The last frame needs only its first sample: 4096 frames of 4 bytes with 2-byte samples take
    // 4095 * 4 + 2 = 16382 bytes.
    bytes_.resize(static_cast<std::size_t>((per_read_ - 1) * l.frame) + sample_bytes_);
    // fill carries over at most one sample before it adds a block, so push_back stays within this
    // capacity and read does not allocate.
    in_.reserve(static_cast<std::size_t>(per_read_) + 2);
}

// Only the position moves. The decoded samples stay, and the next fill finds out whether they
// still serve.
void WavStream::seek(std::uint64_t pos) {
    pos_ = std::min(pos, out_count_);
}

// Makes input samples lo ... hi (lo <= hi < frames) present. False at a
// read failure (error_ says which) or when the file turned out shorter.
bool WavStream::fill(std::uint64_t lo, std::uint64_t hi) {
    const std::uint64_t end = in_first_ + in_.size();
    if (lo >= in_first_ && hi < end) return true;
    // A jump back or past the buffered run makes it useless; otherwise only the samples before lo
    // are dropped and the rest is reused.
    if (lo < in_first_ || lo >= end) {
        in_.clear();
    } else {
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(lo - in_first_));
    }
    in_first_ = lo;
    while (in_first_ + in_.size() <= hi) {
        const std::uint64_t next = in_first_ + in_.size();
        if (next >= layout_.frames) return false;
        const std::uint64_t k = std::min(per_read_, layout_.frames - next);
        const auto want = static_cast<std::size_t>((k - 1) * layout_.frame) + sample_bytes_;
        auto got = file_.read_at(layout_.data_pos + next * layout_.frame, std::span(bytes_.data(), want));
        if (!got) {
            error_ = got.error();
            return false;
        }
        const std::size_t n = got.value();
        // Frames whose first sample arrived complete: with 4-byte frames and 2-byte samples, 10
        // bytes give (10 - 2) / 4 + 1 = 3, and 9 bytes give 2.
        const std::uint64_t whole = n < sample_bytes_ ? 0 : (n - sample_bytes_) / layout_.frame + 1;
        for (std::uint64_t j = 0; j < whole; ++j)
            in_.push_back(decode(layout_.coding, bytes_.data() + j * layout_.frame));
        if (whole < k) {
            // The file got shorter since it was opened: it ends here.
            layout_.frames = next + whole;
            out_count_ = std::min(out_count_, out_count(layout_.frames, layout_.rate));
            return hi < in_first_ + in_.size();
        }
    }
    return true;
}

Result<std::size_t> WavStream::read(std::span<float> out) {
    std::size_t done = 0;
    while (done < out.size() && pos_ < out_count_) {
        if (layout_.rate == OUT_RATE) {
            if (!fill(pos_, pos_)) break;
            const auto n = std::min<std::uint64_t>(out.size() - done, in_first_ + in_.size() - pos_);
            const auto from = in_.begin() + static_cast<std::ptrdiff_t>(pos_ - in_first_);
            std::copy(from, from + static_cast<std::ptrdiff_t>(n), out.begin() + static_cast<std::ptrdiff_t>(done));
            done += static_cast<std::size_t>(n);
            pos_ += n;
            continue;
        }
        // Linear interpolation at m * r, as read_wav does over the whole list.
        const std::uint64_t count = layout_.frames; // less if the file got shorter
        // Computed afresh from pos_ rather than summed step by step, so rounding errors do not
        // build up and a seek gives the same values as reading straight through.
        const double x = static_cast<double>(pos_) * ratio_;
        const auto i = std::min(static_cast<std::uint64_t>(x), count - 1);
        const bool last = i + 1 >= count;
        if (!fill(i, last ? i : i + 1)) break;
        const double a = input(i);
        const double b = last ? a : input(i + 1);
        out[done++] = static_cast<float>(a + (b - a) * (x - static_cast<double>(i)));
        ++pos_;
    }
    // A read failure outranks the samples already written, though pos_ has moved past them. The
    // exchange clears the error, so a later call can try again.
    if (!error_.empty()) return Error{std::exchange(error_, {})};
    return done;
}

} // namespace zeb
