// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ISO/IEC 7816-4 command APDUs in short form (CLA 00), one builder per
// command, and the exchanges built on them: list-driven SELECT, whole-file
// reads with both READ BINARY forms, VERIFY, MSE SET and PSO.
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "card/card_channel.h"

// Instruction bytes (ISO/IEC 7816-4 clause 11 and 7816-8).
constexpr uint8_t kInsSelect = 0xA4;
constexpr uint8_t kInsReadBinary = 0xB0;
constexpr uint8_t kInsReadBinaryOdd = 0xB1;
constexpr uint8_t kInsGetResponse = 0xC0;
constexpr uint8_t kInsVerify = 0x20;
constexpr uint8_t kInsManageSecurityEnvironment = 0x22;
constexpr uint8_t kInsPerformSecurityOperation = 0x2A;

// SELECT P1 values (clause 11.2.2): by file identifier, child EF, DF name.
constexpr uint8_t kSelectByFileId = 0x00;
constexpr uint8_t kSelectChildEf = 0x02;
constexpr uint8_t kSelectByDfName = 0x04;

using P2List = std::vector<uint8_t>;

// CLA INS P1 P2 Lc data [Le 00].
Apdu SelectCommand(uint8_t p1, uint8_t p2, const Bytes& data, bool withLe);
// 00 B0 P1 P2 FF with the 15-bit offset in P1 (bit 8 clear) and P2.
Apdu ReadBinaryCommand(uint16_t offset);
// 00 B1 00 00 04 54 02 hi lo FF: offset data object on the selected file.
Apdu ReadBinaryOddCommand(uint16_t offset);
// 00 20 00 reference Lc block, without Le.
Apdu VerifyCommand(uint8_t reference, const Bytes& pinBlock);
// SET for computation, digital signature template (P1 41, P2 B6).
Apdu MseSetCommand(const Bytes& controlReferenceTemplate);
// COMPUTE DIGITAL SIGNATURE (P1 9E, P2 9A) with Le 00.
Apdu PsoSignatureCommand(const Bytes& input);

// For each P2: without Le, then with Le 00; true at the first 9000.
bool SelectByName(CardChannel& channel, const Bytes& aid, const P2List& p2s);
bool SelectWithP1(CardChannel& channel, uint8_t p1, const Bytes& fileId, const P2List& p2s);
// One command; true when it ends with 9000.
bool SelectOnce(CardChannel& channel, uint8_t p1, uint8_t p2, const Bytes& data, bool withLe);

// The command is wiped after sending: its data is the PIN.
Bytes SendVerify(CardChannel& channel, uint8_t reference, const Bytes& pinBlock);
Bytes SendMseSet(CardChannel& channel, const Bytes& controlReferenceTemplate);
Bytes SendPsoSignature(CardChannel& channel, const Bytes& input);

// The selected transparent file read with READ BINARY, cut to the length of
// the DER element at its start once that is known.
Bytes ReadTransparentFile(CardChannel& channel);
// The same with the odd READ BINARY; tag 53 wrappers are removed.
Bytes ReadTransparentFileOdd(CardChannel& channel);

// Total length (header + content) of the DER element at the start of
// `data`, or 0 when it cannot be known from these bytes.
size_t DerTotalLength(const Bytes& data);
