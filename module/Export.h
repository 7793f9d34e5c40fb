// Marks what the module exports: its boundary and nothing else (it builds with hidden visibility).
#pragma once

#define PELMORA_API __attribute__((visibility("default")))
