// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads objects of a source PDF through its cross-reference index: a plain
// object at the offset its entry gives (the bytes there must be that object's
// "N G obj" header), or an object inside an object stream (ISO 32000-1
// 7.5.7), decoded once, on demand, with bounds on every offset. Bytes that
// look like an object but that no entry points at are never read.
//
// Object streams stay decoded for later reads, up to a bound on the memory
// they take; past it the oldest are decoded again when needed.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "pdf/sign/encryption.h"
#include "pdf/sign/pdf_objects.h"
#include "pdf/sign/source_file.h"
#include "pdf/sign/xref.h"

class ObjectStore {
 public:
  explicit ObjectStore(std::shared_ptr<const SourceFile> file) : file_(std::move(file)) {}
  // Objects of an encrypted document, decrypted as they are read; the
  // /Encrypt dictionary `encryptObject` is not encrypted.
  ObjectStore(std::shared_ptr<const SourceFile> file, std::shared_ptr<const DocumentCrypt> crypt,
              int64_t encryptObject)
      : file_(std::move(file)), crypt_(std::move(crypt)), encryptObject_(encryptObject) {}

  // The value text of object `number` ("<<...>>", "[...]", a number...; for a
  // stream its dictionary only). False for an object that does not exist
  // (`error` empty) or that its entry does not lead to (a message in `error`).
  bool Text(const ObjectIndex& index, int64_t number, std::string& text, std::string& error) const;
  // The decoded data of stream object `number`. False when it is not a
  // stream, cannot be read, or uses a filter this reader does not decode.
  bool StreamData(const ObjectIndex& index, int64_t number, Bytes& data) const;

 private:
  struct Decoded {
    std::string data;
    std::vector<std::pair<int64_t, uint64_t>> objects;  // number, start of its value in data
  };
  std::shared_ptr<const Decoded> DecodeObjectStream(const ObjectIndex& index, int64_t number,
                                                    std::string& error) const;
  // The stream's /Length, direct or through a plain object; -1 when unknown.
  int64_t StreamLength(const ObjectIndex& index, std::string_view dict) const;
  bool PlainText(int64_t number, const ObjectLocation& location, std::string& text, std::string& error) const;

  // The stream's data as stored, decrypted when the document is encrypted.
  bool RawStream(const IndirectObject& object, std::string_view dict, const ObjectIndex& index,
                 Bytes& raw) const;

  std::shared_ptr<const SourceFile> file_;
  std::shared_ptr<const DocumentCrypt> crypt_;
  int64_t encryptObject_ = 0;
  mutable std::mutex mutex_;
  mutable std::map<int64_t, std::shared_ptr<const Decoded>> streams_;
  mutable uint64_t cachedBytes_ = 0;
};
