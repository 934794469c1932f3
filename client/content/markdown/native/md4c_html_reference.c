/* md4c's own HTML renderer as a filter, the reference the WebAssembly tree is checked against.
 *
 * Reads records from standard input until it ends: parser flags (u32), length (u32), that many
 * bytes of Markdown. Writes one record per input: length (u32), that many bytes of HTML.
 * Integers are little-endian. The renderer skips a leading byte-order mark, as the tree builder
 * does. Exit status 1 on a malformed record or a failed parse. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "md4c-html.h"

typedef struct {
  char* data;
  size_t size;
  size_t capacity;
} Buffer;

static void append(const MD_CHAR* text, MD_SIZE size, void* userdata) {
  Buffer* b = (Buffer*)userdata;
  if (b->size + size > b->capacity) {
    size_t capacity = b->capacity ? b->capacity : 4096;
    while (capacity < b->size + size) capacity *= 2;
    char* grown = (char*)realloc(b->data, capacity);
    if (grown == NULL) abort();
    b->data = grown;
    b->capacity = capacity;
  }
  memcpy(b->data + b->size, text, size);
  b->size += size;
}

static int read_u32(uint32_t* value) {
  unsigned char bytes[4];
  if (fread(bytes, 1, 4, stdin) != 4) return 0;
  *value = (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
           (uint32_t)bytes[3] << 24;
  return 1;
}

static void write_u32(uint32_t value) {
  unsigned char bytes[4] = {(unsigned char)value, (unsigned char)(value >> 8),
                            (unsigned char)(value >> 16), (unsigned char)(value >> 24)};
  fwrite(bytes, 1, 4, stdout);
}

int main(void) {
  Buffer html = {NULL, 0, 0};
  char* input = NULL;
  uint32_t flags;
  while (read_u32(&flags)) {
    uint32_t size;
    if (!read_u32(&size)) return 1;
    input = (char*)realloc(input, size ? size : 1);
    if (input == NULL || fread(input, 1, size, stdin) != size) return 1;
    html.size = 0;
    if (md_html(input, size, append, &html, flags, MD_HTML_FLAG_SKIP_UTF8_BOM) != 0) return 1;
    write_u32((uint32_t)html.size);
    fwrite(html.data, 1, html.size, stdout);
  }
  fflush(stdout);
  free(input);
  free(html.data);
  return 0;
}
