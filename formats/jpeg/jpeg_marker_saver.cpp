/*
 * Replaces libjpeg's byte-at-a-time marker reader for COM and most APPn markers with one that
 * copies each segment in blocks straight out of the source buffer. SaveMarkersByBlocks installs
 * it, and libjpeg calls SaveWholeMarker on each such marker: it reads the length, allocates a node
 * with room for the data in the image pool, fills it and appends it to cinfo->marker_list.
 * Returning FALSE tells libjpeg the source suspended.
 */
#include "formats/jpeg/jpeg_marker_saver.h"

#include <algorithm>
#include <cstring>

namespace tw {
namespace {

// The next byte of the source, refilling it when empty; false when the source suspends.
bool NextByte(j_decompress_ptr cinfo, unsigned& value) {
  jpeg_source_mgr& src = *cinfo->src;
  // A refill that reports success but still leaves no bytes is treated like suspension too.
  if (src.bytes_in_buffer == 0 && !src.fill_input_buffer(cinfo)) return false;
  if (src.bytes_in_buffer == 0) return false;
  value = *src.next_input_byte++;
  --src.bytes_in_buffer;
  return true;
}

void AppendToList(j_decompress_ptr cinfo, jpeg_saved_marker_ptr marker) {
  if (cinfo->marker_list == nullptr) {
    cinfo->marker_list = marker;
    return;
  }
  jpeg_saved_marker_ptr last = cinfo->marker_list;
  while (last->next != nullptr) last = last->next;
  last->next = marker;
}

boolean SaveWholeMarker(j_decompress_ptr cinfo) {
  unsigned high = 0, low = 0;
  if (!NextByte(cinfo, high) || !NextByte(cinfo, low)) return FALSE;
  // The length word counts itself; a bogus one below 2 saves nothing, as libjpeg does.
  const long length = static_cast<long>((high << 8) | low) - 2;
  if (length < 0) return TRUE;
  const auto dataLength = static_cast<size_t>(length);
  auto* marker = static_cast<jpeg_saved_marker_ptr>(cinfo->mem->alloc_large(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + dataLength));
  marker->next = nullptr;
  marker->marker = static_cast<UINT8>(cinfo->unread_marker);
  marker->original_length = static_cast<unsigned>(dataLength);
  marker->data_length = static_cast<unsigned>(dataLength);
  marker->data = reinterpret_cast<JOCTET*>(marker + 1);

  jpeg_source_mgr& src = *cinfo->src;
  size_t copied = 0;
  while (copied < dataLength) {
    if (src.bytes_in_buffer == 0 && (!src.fill_input_buffer(cinfo) || src.bytes_in_buffer == 0))
      return FALSE;
    const size_t chunk = std::min(dataLength - copied, src.bytes_in_buffer);
    std::memcpy(marker->data + copied, src.next_input_byte, chunk);
    src.next_input_byte += chunk;
    src.bytes_in_buffer -= chunk;
    copied += chunk;
  }
  AppendToList(cinfo, marker);
  return TRUE;
}

}  // namespace

void SaveMarkersByBlocks(j_decompress_ptr cinfo) {
  jpeg_save_markers(cinfo, JPEG_APP0, 0xFFFF);
  jpeg_save_markers(cinfo, JPEG_APP0 + 14, 0xFFFF);
  jpeg_set_marker_processor(cinfo, JPEG_COM, SaveWholeMarker);
  for (int app = 1; app < 16; ++app)
    if (app != 14) jpeg_set_marker_processor(cinfo, JPEG_APP0 + app, SaveWholeMarker);
}

}  // namespace tw
