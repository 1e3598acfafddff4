/*
 * Works out the blend's products once for all weights, offsetting differences by 255 so that
 * negative ones index from 0.
 */
#include "editing/effects/blend_table.h"

#include <array>

namespace effects {

namespace {

struct Table {
  std::array<BlendRow, 256> rows;
  Table() {
    for (int a = 0; a < 256; ++a)
      for (int d = -255; d <= 255; ++d) rows[a][d + 255] = int16_t((a * d) >> 8);
  }
};

}  // namespace

const BlendRow* BlendTable() {
  static const Table table;
  return table.rows.data();
}

}  // namespace effects
