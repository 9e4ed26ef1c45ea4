// Byte streams the readers read from: an abstract seekable stream and an in-memory one.
// Reads past the end deliver fewer bytes than asked; callers check the count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tw {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TImgStream {
 public:
  virtual ~TImgStream() = default;
  TImgStream() = default;
  TImgStream(const TImgStream&) = delete;
  TImgStream& operator=(const TImgStream&) = delete;

  // Copies up to count bytes into buffer; returns how many arrived (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position. From soEnd a positive offset moves back
  // only where the concrete stream says so (TImgBufferedReadStream); others take it as
  // Size() + offset like a file stream.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size() = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  // True when exactly count bytes arrived.
  bool ReadExact(void* buffer, int64_t count) { return Read(buffer, count) == count; }
  // Reads up to count bytes into a new vector sized to what arrived; count is capped by the
  // bytes left in the stream, so a hostile count never allocates more than the data holds.
  std::vector<uint8_t> ReadBytes(int64_t count);
  // Reads up to count bytes (at least one unless the stream has ended) without copying them
  // when the stream holds its bytes in memory: the span points into the stream and stays
  // valid until the stream is next read or moved. Empty when the stream cannot lend memory;
  // then Read must be used.
  virtual std::span<const uint8_t> ReadView(int64_t count) {
    (void)count;
    return {};
  }

 protected:
  TImgStream(TImgStream&&) = default;
  TImgStream& operator=(TImgStream&&) = default;
};

// A stream over bytes held in memory: either its own copy or a view of caller-owned bytes.
class TImgMemStream final : public TImgStream {
 public:
  TImgMemStream() = default;
  explicit TImgMemStream(std::vector<uint8_t> bytes) : fOwned(std::move(bytes)) {}
  // View of bytes owned by the caller, which must outlive the stream.
  static TImgMemStream View(std::span<const uint8_t> bytes);
  TImgMemStream(TImgMemStream&&) = default;
  TImgMemStream& operator=(TImgMemStream&&) = default;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(Data().size()); }

  std::span<const uint8_t> Data() const;
  std::span<const uint8_t> ReadView(int64_t count) override;

  // Appends bytes (only for a stream that owns its bytes).
  void Write(const void* data, size_t count);
  void Clear();

 private:
  std::vector<uint8_t> fOwned;
  const uint8_t* fView = nullptr;  // unowned
  size_t fViewSize = 0;
  bool fIsView = false;
  int64_t fPosition = 0;
};

}  // namespace tw
