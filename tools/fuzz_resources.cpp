// fuzz_resources: a libFuzzer target for the resource reader. Each input is
// a compiled .res image, the form the Linux program embeds; every string the
// program could ask for is read from it as LoadStringW reads, and every
// dialog resource in it goes through the dialog template reader.
#include <stddef.h>
#include <stdint.h>

#include "platform/src/dialog_template.h"
#include "platform/src/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The ids of the first blocks, with the buffer sizes that cut a string
  // short, leave room for the terminator only, or hold the whole list.
  static const int buffer_sizes[] = {1, 2, 128};
  WCHAR buffer[128];
  for (UINT id = 0; id < 48; id++)
    for (int buffer_size : buffer_sizes)
      glyphmere::LoadStringFrom(data, size, id, buffer, buffer_size);
  glyphmere::ForEachResourceIn(
      data, size, [](const glyphmere::ResourceEntry& entry) {
        if (!entry.type_is_ordinal || entry.type != glyphmere::kResourceDialog)
          return;
        glyphmere::DialogTemplate dialog;
        if (glyphmere::ParseDialogTemplate(entry.data.data, entry.data.size,
                                           &dialog))
          for (const glyphmere::DialogItemTemplate& item : dialog.items)
            (void)glyphmere::ClassOf(item.class_name);
      });
  // The lookup the dialog manager makes for the program's dialog.
  glyphmere::ResourceData found;
  if (glyphmere::FindResourceDataIn(data, size, glyphmere::kResourceDialog,
                                    MAKEINTRESOURCEW(1), &found)) {
    glyphmere::DialogTemplate dialog;
    glyphmere::ParseDialogTemplate(found.data, found.size, &dialog);
  }
  return 0;
}
