#include "platform/sound_module/sound_stream.h"

#include "platform/sound_module/sound_api.h"

#include <SDL.h>
#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

// Where the MP3 bytes come from: a window [begin, begin + size) of a memory block or of an
// open file. mpg123 reads through the callbacks below, so both kinds seek the same way.
struct SoundStream::Source {
  const uint8_t* data = nullptr;  // memory block, or null for a file
  std::FILE* file = nullptr;
  int64_t begin = 0;
  int64_t size = 0;
  int64_t position = 0;  // relative to begin

  ~Source() {
    if (file != nullptr) std::fclose(file);
  }
};

namespace {

constexpr int kFrameBytes = 2 * sizeof(float);  // stereo float
// A decoder that keeps answering with nothing is treated as finished rather than spun on.
constexpr int kMaxEmptyReads = 64;

mpg123_ssize_t read_source(void* handle, void* buffer, size_t bytes) {
  auto* source = static_cast<SoundStream::Source*>(handle);
  const int64_t left = source->size - source->position;
  const size_t count = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(bytes)));
  if (count == 0) return 0;
  if (source->data != nullptr) {
    std::memcpy(buffer, source->data + source->begin + source->position, count);
  } else {
    if (fseeko(source->file, static_cast<off_t>(source->begin + source->position), SEEK_SET) != 0)
      return -1;
    const size_t got = std::fread(buffer, 1, count, source->file);
    if (got == 0 && std::ferror(source->file)) return -1;
    source->position += static_cast<int64_t>(got);
    return static_cast<mpg123_ssize_t>(got);
  }
  source->position += static_cast<int64_t>(count);
  return static_cast<mpg123_ssize_t>(count);
}

off_t seek_source(void* handle, off_t offset, int whence) {
  auto* source = static_cast<SoundStream::Source*>(handle);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = source->position;
  else if (whence == SEEK_END) base = source->size;
  else if (whence != SEEK_SET) return -1;
  const int64_t target = base + static_cast<int64_t>(offset);
  if (target < 0 || target > source->size) return -1;
  source->position = target;
  return static_cast<off_t>(target);
}

bool init_decoder_library() {
  // Needed once per process by older library versions, harmless with newer ones.
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

}  // namespace

std::unique_ptr<SoundStream> SoundStream::open_memory(const uint8_t* data, int64_t size,
                                                      int mix_rate, int* error) {
  if (data == nullptr || size <= 0) {
    *error = FSOUND_ERR_INVALID_PARAM;
    return nullptr;
  }
  auto source = std::make_unique<Source>();
  source->data = data;
  source->size = size;
  return open_source(std::move(source), mix_rate, error);
}

std::unique_ptr<SoundStream> SoundStream::open_file(const char* path, int64_t offset,
                                                    int64_t length, int mix_rate, int* error) {
  if (path == nullptr || offset < 0 || length < 0) {
    *error = FSOUND_ERR_INVALID_PARAM;
    return nullptr;
  }
  // Non-blocking so that a FIFO or device name cannot hang the open; only regular files pass.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == ENOENT || errno == ENOTDIR ? FSOUND_ERR_FILE_NOTFOUND : FSOUND_ERR_FILE_BAD;
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    *error = FSOUND_ERR_FILE_BAD;
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    *error = FSOUND_ERR_FILE_BAD;
    return nullptr;
  }
  auto source = std::make_unique<Source>();
  source->file = file;
  const int64_t file_size = static_cast<int64_t>(info.st_size);
  if (offset > file_size) {
    *error = FSOUND_ERR_INVALID_PARAM;
    return nullptr;
  }
  source->begin = offset;
  source->size = length == 0 ? file_size - offset : std::min(length, file_size - offset);
  if (source->size == 0) {
    *error = FSOUND_ERR_FILE_FORMAT;
    return nullptr;
  }
  return open_source(std::move(source), mix_rate, error);
}

std::unique_ptr<SoundStream> SoundStream::open_source(std::unique_ptr<Source> source,
                                                      int mix_rate, int* error) {
  if (!init_decoder_library()) {
    *error = FSOUND_ERR_INIT;
    return nullptr;
  }
  std::unique_ptr<SoundStream> stream(new SoundStream());
  stream->source_ = std::move(source);
  stream->mix_rate_ = mix_rate;

  int status = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &status);
  if (decoder == nullptr) {
    *error = FSOUND_ERR_MEMORY;
    return nullptr;
  }
  stream->decoder_ = decoder;
  // Quiet: broken data is an expected input, not something to print about. Not fuzzy: seeks
  // decode their way to the exact sample.
  mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_param(decoder, MPG123_REMOVE_FLAGS, MPG123_FUZZY, 0.0);
  mpg123_format_none(decoder);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i)
    mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

  if (mpg123_replace_reader_handle(decoder, read_source, seek_source, nullptr) != MPG123_OK ||
      mpg123_open_handle(decoder, stream->source_.get()) != MPG123_OK) {
    *error = FSOUND_ERR_FILE_FORMAT;
    return nullptr;
  }
  // The scan walks every frame once: it gives the exact length and the seek index, and it
  // refuses data with no frame in it.
  int encoding = 0;
  if (mpg123_scan(decoder) != MPG123_OK ||
      mpg123_getformat(decoder, &stream->rate_, &stream->channels_, &encoding) != MPG123_OK ||
      encoding != MPG123_ENC_FLOAT_32 || stream->rate_ <= 0 ||
      (stream->channels_ != 1 && stream->channels_ != 2)) {
    *error = FSOUND_ERR_FILE_FORMAT;
    return nullptr;
  }
  const off_t samples = mpg123_length(decoder);
  if (samples <= 0) {
    *error = FSOUND_ERR_FILE_FORMAT;
    return nullptr;
  }
  stream->length_frames_ = static_cast<int64_t>(samples) * mix_rate / stream->rate_;
  if (mpg123_seek(decoder, 0, SEEK_SET) < 0) {
    *error = FSOUND_ERR_FILE_FORMAT;
    return nullptr;
  }

  stream->converter_ = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(stream->channels_),
                                          static_cast<int>(stream->rate_), AUDIO_F32SYS, 2,
                                          mix_rate);
  if (stream->converter_ == nullptr) {
    *error = FSOUND_ERR_MEMORY;
    return nullptr;
  }
  stream->decode_buffer_.resize(std::max<size_t>(mpg123_outblock(decoder), 4096));
  *error = FSOUND_ERR_NONE;
  return stream;
}

SoundStream::~SoundStream() {
  if (converter_ != nullptr) SDL_FreeAudioStream(converter_);
  if (decoder_ != nullptr) {
    mpg123_close(decoder_);
    mpg123_delete(decoder_);
  }
}

bool SoundStream::decode_more() {
  if (decoder_done_) return false;
  for (int attempt = 0; attempt < kMaxEmptyReads; ++attempt) {
    size_t done = 0;
    const int status = mpg123_read(decoder_, decode_buffer_.data(), decode_buffer_.size(), &done);
    if (done > 0 && SDL_AudioStreamPut(converter_, decode_buffer_.data(), static_cast<int>(done)) != 0)
      break;
    if (status == MPG123_NEW_FORMAT) {
      // A format change in the middle of a stream only comes with damaged data: the stream
      // ends where its first format ends.
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      if (mpg123_getformat(decoder_, &rate, &channels, &encoding) != MPG123_OK || rate != rate_ ||
          channels != channels_ || encoding != MPG123_ENC_FLOAT_32)
        break;
      if (done > 0) return true;
      continue;
    }
    if (status != MPG123_OK) break;  // the end, or data that no longer decodes
    if (done > 0) return true;
  }
  decoder_done_ = true;
  SDL_AudioStreamFlush(converter_);
  return false;
}

void SoundStream::mix(float* out, float* scratch, int frames, float left_gain, float right_gain,
                      Clock now) {
  chunk_start_ += chunk_frames_;
  chunk_frames_ = 0;
  chunk_time_ = now;
  if (ended_) return;
  int produced = 0;
  while (produced < frames) {
    const int want = (frames - produced) * kFrameBytes;
    const int got = SDL_AudioStreamGet(converter_, scratch, want);
    if (got < 0) break;
    const int got_frames = got / kFrameBytes;
    for (int i = 0; i < got_frames; ++i) {
      out[2 * (produced + i)] += scratch[2 * i] * left_gain;
      out[2 * (produced + i) + 1] += scratch[2 * i + 1] * right_gain;
    }
    produced += got_frames;
    if (got_frames == 0 && !decode_more() && SDL_AudioStreamAvailable(converter_) < kFrameBytes)
      break;
  }
  chunk_frames_ = produced;
  if (produced < frames) ended_ = true;
}

int64_t SoundStream::played_frames(Clock now) const {
  int64_t extra = 0;
  if (chunk_frames_ > 0 && now > chunk_time_) {
    // Between callbacks the output plays on in real time; interpolate inside the chunk.
    const int64_t elapsed = now - chunk_time_;
    extra = std::min<int64_t>(chunk_frames_, elapsed / 1000 * mix_rate_ / 1000000);
  }
  return std::min(chunk_start_ + extra, length_frames_);
}

int64_t SoundStream::played_ms(Clock now) const {
  return played_frames(now) * 1000 / mix_rate_;
}

int64_t SoundStream::length_ms() const { return length_frames_ * 1000 / mix_rate_; }

bool SoundStream::seek_frames(int64_t mix_frames) {
  const int64_t sample = mix_frames * rate_ / mix_rate_;
  if (mpg123_seek(decoder_, static_cast<off_t>(sample), SEEK_SET) < 0) {
    // The decoder is in an unknown place now; play nothing rather than the wrong thing.
    decoder_done_ = true;
    ended_ = true;
    return false;
  }
  SDL_AudioStreamClear(converter_);
  decoder_done_ = false;
  ended_ = false;
  chunk_start_ = mix_frames;
  chunk_frames_ = 0;
  return true;
}

bool SoundStream::seek_ms(int64_t ms) {
  if (ms < 0 || ms > length_ms()) return false;
  return seek_frames(ms * mix_rate_ / 1000);
}

void SoundStream::hold(Clock now) {
  const int64_t played = played_frames(now);
  if (ended_ && played >= chunk_start_ + chunk_frames_) {
    // Played to the end: keep the final position; a new play starts over.
    chunk_start_ = played;
    chunk_frames_ = 0;
    return;
  }
  seek_frames(played);
}

}  // namespace platform
