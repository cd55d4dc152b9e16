// The image the build hands to the download: its file, open for reading from its start until
// the download is done with it, the index of its last byte to send, and its path. One owner
// at a time: it is moved from the build into the download engine, and closed when its owner
// closes it or goes.
#ifndef LUMO_STCPROG_IMAGE_FILE_H_
#define LUMO_STCPROG_IMAGE_FILE_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

namespace stcprog {

class ImageFile {
 public:
  ImageFile() = default;
  ImageFile(std::FILE* file, long length, std::string path)
      : file_(file), length_(length), path_(std::move(path)) {}
  ~ImageFile() { Close(); }
  ImageFile(ImageFile&& other) noexcept { *this = std::move(other); }
  ImageFile& operator=(ImageFile&& other) noexcept {
    if (this != &other) {
      Close();
      file_ = std::exchange(other.file_, nullptr);
      length_ = other.length_;
      path_ = std::move(other.path_);
    }
    return *this;
  }
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  long length() const { return length_; }
  const std::string& path() const { return path_; }

  // The next bytes of the file into the buffer; nothing once it is closed.
  size_t Read(unsigned char* buffer, size_t count) {
    return file_ ? std::fread(buffer, 1, count, file_) : 0;
  }
  void Close() {
    if (file_) std::fclose(std::exchange(file_, nullptr));
  }

 private:
  std::FILE* file_ = nullptr;
  long length_ = 0;
  std::string path_;
};

}  // namespace stcprog

#endif  // LUMO_STCPROG_IMAGE_FILE_H_
