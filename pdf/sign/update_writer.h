// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The incremental update (ISO 32000-1 7.5.6) appended after an untouched
// source PDF: new objects, new revisions of the few objects that change (a
// page, the catalog, the form dictionary), one cross-reference section listing
// only those, and a trailer pointing back with /Prev.
//
// The update is built in its own buffer (`UpdateWriter::text`); the source
// bytes are never copied into it, so the final file is written (and hashed) as
// two pieces: source, then update.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "pdf/sign/encryption.h"
#include "pdf/sign/pdf_reader.h"

struct XrefEntry {
  int64_t number = 0;
  uint64_t offset = 0;     // from the start of the source file
  int64_t generation = 0;  // that of the object's header
};

struct UpdateWriter {
  uint64_t baseLength = 0;  // source length; offsets count from the source start
  // Bytes before the source's header: the cross-reference section counts its
  // offsets from the header, as the source's own sections do.
  uint64_t headerOffset = 0;
  std::string text;                // the update, following the source bytes
  std::vector<XrefEntry> entries;  // one per appended object, in appending order
  // The source's security: every object appended is encrypted with it (its
  // strings and stream data; a signature's /Contents stays in the clear).
  std::shared_ptr<const DocumentCrypt> crypt;
  // The update gives every widget a normal appearance that shows its value
  // (a filled form), so the form's /NeedAppearances may be turned off.
  bool widgetsDrawn = false;

  std::span<const uint8_t> bytes() const;
};

// The numbers allocated for one signature.
struct ObjectNumbers {
  int64_t acroForm = -1;         // existing (Indirect), new (None), -1 (Inline)
  int64_t field = -1;            // the field; with at most one widget also the widget
  std::vector<int64_t> widgets;  // one per stamped page when two or more are stamped
  int64_t font = -1;             // stamp font, -1 without a visible stamp
  int64_t appearance = -1;       // stamp appearance XObject, -1 without a visible stamp
  // Further stamp objects (embedded fonts, more appearances) take the numbers
  // between `appearance` and `signature`.
  int64_t signature = -1;  // signature dictionary
  // The update's own cross-reference stream when the source's newest section
  // is one (then the highest number allocated), -1 for a classic section.
  int64_t xrefStream = -1;
};

// Numbers start at FirstFreeNumber(source), or at `firstFree` when that is
// higher (objects of the update already took the numbers below it).
ObjectNumbers AllocateObjectNumbers(const SourcePdf& source, size_t stampedPages, bool visible,
                                    size_t extraStampObjects = 0, int64_t firstFree = 0);

// The lowest number a new object of an update may take: past the source's
// /Size and past every object it has.
int64_t FirstFreeNumber(const SourcePdf& source);

// An object another part of the program adds to an update (a filled form
// field, its new appearance): a new revision under an existing object's
// number and generation, or a new object (generation 0).
struct UpdateObject {
  int64_t number = 0;
  int64_t generation = 0;
  std::string body;
};

// The objects of a filled form for an update.
struct FormObjects {
  std::vector<UpdateObject> objects;  // rewritten fields and widgets first, then new objects
  int64_t nextFree = 0;               // the first number the new objects left free
  // Every widget of the form shows its value from its own appearance once
  // these objects are in: readers need not draw the fields themselves.
  bool everyWidgetDrawn = false;
};

UpdateWriter BeginUpdate(const SourcePdf& source);

// "N G obj\n" — the header AppendObject writes before a body.
std::string ObjectHeader(int64_t number, int64_t generation = 0);
// Appends "N G obj\n" + body + "\nendobj\n" and records the entry. Returns the
// offset of the header's first byte in the final file; the body starts
// ObjectHeader(number, generation).size() bytes later. New objects are
// generation 0; a rewritten object passes the generation of its old header.
// For an encrypted source the body is written encrypted (encryption.h), and
// the body offsets in `positions` are moved to where those bytes went.
uint64_t AppendObject(UpdateWriter& writer, int64_t number, std::string_view body, int64_t generation = 0,
                      std::vector<size_t>* positions = nullptr);

// "<< >>" for an empty body; a body starting "<<" unchanged; else "<<" + body + ">>".
std::string WrapDict(std::string_view body);
// The body with one more "N 0 R" in the array under `key` (created when absent;
// a referenced array object is copied in, the object itself is left alone).
std::string AddReference(std::string_view body, std::string_view key, int64_t number,
                         const SourcePdf& source);
// The body with `key` set to `value` (replacing the old value or appended).
std::string SetKey(std::string_view body, std::string_view key, std::string_view value);

// Appends the page's new revision with the annotation added to /Annots. The
// page body is read from the source; `fallbackBody` serves when it cannot be.
void AddPageAnnotation(UpdateWriter& writer, const SourcePdf& source, int64_t page, int64_t annotation,
                       std::string_view fallbackBody);
// The same with several annotations added in one revision of the page.
void AddPageAnnotations(UpdateWriter& writer, const SourcePdf& source, int64_t page,
                        const std::vector<int64_t>& annotations, std::string_view fallbackBody);
// Appends the new revision of the catalog and/or the form dictionary with the
// field in /Fields, /SigFlags 3 and default /DA and /DR. A /NeedAppearances
// true becomes false when every widget of the source has a normal appearance
// (or the update gave them one: `writer.widgetsDrawn`), since readers that
// honour the flag would otherwise redraw the fields.
void UpdateAcroForm(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers);

// Whether every widget annotation of the source has an /AP with /N, and no
// /N stream is an empty placeholder (only marked content, nothing drawn).
bool EveryWidgetHasAppearance(const SourcePdf& source);
// The same for one widget's dictionary body.
bool WidgetHasAppearance(const SourcePdf& source, std::string_view widgetBody);

// The first /ID element for the new trailer: the source's first element (hex
// text copied; a literal string's decoded bytes as upper-case hex), or empty.
std::string FirstIdElement(std::string_view trailer);

// The entries of the newest source trailer that the update repeats (ISO
// 32000-1 7.5.6), as " /Key value" each: all but those the update writes
// itself (/Size, /Root, /Prev, /ID), /XRefStm and the keys of a stream.
std::string CarriedTrailerEntries(std::string_view trailer);

// Appends the cross-reference section and trailer (or, after a source whose
// newest section is a stream, a cross-reference stream with the same
// entries), startxref and %%EOF. The second /ID element comes from SHA-256
// of the source bytes.
void FinishUpdate(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers);
// The same with the SHA-256 of the source bytes (32 bytes) computed by the
// caller, who can then go on hashing from the same running state.
void FinishUpdate(UpdateWriter& writer, const SourcePdf& source, const ObjectNumbers& numbers,
                  std::span<const uint8_t> sourceDigest);

// Writes a file (created or truncated). On failure `error` holds
// "no se pudo abrir <path> para escritura." or "escritura incompleta de <path>."
// (a partly written file stays).
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
// The same for a file made of two pieces, e.g. the source and the update.
bool WriteFilePieces(const std::string& path, std::span<const uint8_t> first, std::span<const uint8_t> second,
                     std::string& error);
// Writes all bytes to an open descriptor in large writes, retrying short
// writes and EINTR. False on any other failure.
bool WriteAllToFd(int fd, std::span<const uint8_t> bytes);
