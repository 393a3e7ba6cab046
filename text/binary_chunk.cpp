// text: the two opening lines of a binary vertex chunk, piece by piece.
#include "text/binary_chunk.h"

#include <array>

namespace text {

BinaryChunkLine::BinaryChunkLine(Kind kind) : kind_(kind) {}

BinaryChunkLine::Piece BinaryChunkLine::piece() const {
  static constexpr std::array<Piece, 5> kHeaderPieces = {{{Part::kBlanks},
                                                          {Part::kVertexCount},
                                                          {Part::kBlanks},
                                                          {Part::kChar, '{'},
                                                          {Part::kBlanks}}};
  static constexpr std::array<Piece, 9> kVectorPieces = {{{Part::kBlanks},
                                                          {Part::kWord},
                                                          {Part::kBlanks},
                                                          {Part::kVertexCount},
                                                          {Part::kBlanks},
                                                          {Part::kChar, '['},
                                                          {Part::kByteCount},
                                                          {Part::kChar, ']'},
                                                          {Part::kBlanks}}};
  if (kind_ == Kind::kHeader)
    return piece_ < kHeaderPieces.size() ? kHeaderPieces[piece_] : Piece{};
  return piece_ < kVectorPieces.size() ? kVectorPieces[piece_] : Piece{};
}

void BinaryChunkLine::next_piece() {
  ++piece_;
  word_taken_ = 0;
  digits_ = false;
}

bool BinaryChunkLine::take_digit(char c) {
  bool vertices = piece().part == Part::kVertexCount;
  std::int64_t& count = counts_[vertices ? kVertexCount : kByteCount];
  count = count * 10 + (c - '0');
  digits_ = true;
  return count <= (vertices ? kMaxBinaryVertices : kMaxBinaryBytes);
}

bool BinaryChunkLine::take(char c) {
  while (!failed_) {
    Piece now = piece();
    switch (now.part) {
      case Part::kBlanks:
        if (c == ' ')
          return true;
        next_piece();
        continue;
      case Part::kWord:
        if (c != kVectorWord[word_taken_])
          break;
        if (++word_taken_ == kVectorWord.size())
          next_piece();
        return true;
      case Part::kChar:
        if (c != now.character)
          break;
        next_piece();
        return true;
      case Part::kVertexCount:
      case Part::kByteCount:
        if (c >= '0' && c <= '9') {
          if (take_digit(c))
            return true;
          break;
        }
        if (!digits_)
          break;
        next_piece();
        continue;
      case Part::kEnd:
        break;
    }
    failed_ = true;
  }
  return false;
}

bool BinaryChunkLine::complete() const {
  if (failed_)
    return false;
  // What is left must be able to end here: a count with its digits, then blanks only.
  BinaryChunkLine rest = *this;
  for (;;) {
    switch (rest.piece().part) {
      case Part::kBlanks:
        rest.next_piece();
        continue;
      case Part::kVertexCount:
      case Part::kByteCount:
        if (!rest.digits_)
          return false;
        rest.next_piece();
        continue;
      case Part::kEnd:
        return true;
      case Part::kWord:
      case Part::kChar:
        return false;
    }
  }
}

}  // namespace text
