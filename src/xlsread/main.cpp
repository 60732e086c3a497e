// The workbook reader: opens one workbook with the workbook library and
// writes the worksheet names, or the cells of one rectangle, to standard
// output in the records of platform/spreadsheet/readerprotocol.h.  It limits
// its own memory and processor time before it touches the file, and leaves
// no core dump when the library crashes.
#include "platform/spreadsheet/readerprotocol.h"

#include <freexl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unordered_map>

namespace {

using namespace dravin::spreadsheet::reader;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void Limit(int resource, rlim_t value)
{
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0)
        return;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < value)
        value = limit.rlim_max;
    limit.rlim_cur = value;
    limit.rlim_max = value;
    setrlimit(resource, &limit);
}

void LimitSelf()
{
    // The address sanitizer reserves far more address space than any limit
    // worth setting; a sanitized build relies on the processor time limit
    // and the tool's own time limit.
    if (!kSanitized)
        Limit(RLIMIT_AS, kReaderAddressSpace);
    Limit(RLIMIT_CPU, kReaderCpuSeconds);
    Limit(RLIMIT_CORE, 0);
}

void Record(char tag, const void *payload, uint32_t length)
{
    unsigned char head[5] = {static_cast<unsigned char>(tag), static_cast<unsigned char>(length),
                             static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length >> 16),
                             static_cast<unsigned char>(length >> 24)};
    fwrite(head, 1, sizeof head, stdout);
    if (length)
        fwrite(payload, 1, length, stdout);
}

void Text(char tag, const char *text)
{
    const size_t length = text ? strlen(text) : 0;
    Record(tag, text, static_cast<uint32_t>(length < kMaxRecord ? length : kMaxRecord));
}

int Refuse(ReaderRefusal why)
{
    const uint8_t code = why;
    Record(kRefusal, &code, 1);
    fflush(stdout);
    return 2;
}

bool Number(const char *text, int64_t *value)
{
    errno = 0;
    char *end = nullptr;
    const long long v = strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0)
        return false;
    *value = v;
    return true;
}

int Names(const void *handle)
{
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Refuse(NotAWorkbook);
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK)
            return Refuse(NotAWorkbook);
        Text(kSheetName, name);
    }
    return 0;
}

int Cells(const void *handle, const char *sheet, Rect asked)
{
    // The first worksheet of that name, as the tool's list finds it.
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Refuse(NotAWorkbook);
    unsigned int index = 0;
    for (; index < count && index < 0xFFFF; ++index) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(index), &name) != FREEXL_OK)
            return Refuse(NotAWorkbook);
        if (strcmp(name ? name : "", sheet) == 0)
            break;
    }
    if (index >= count || index >= 0xFFFF)
        return Refuse(NoSuchSheet);
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        return Refuse(SheetUnreadable);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return Refuse(SheetUnreadable);
    const uint32_t used[2] = {rows, columns};
    unsigned char area[8];
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            area[4 * i + b] = static_cast<unsigned char>(used[i] >> (8 * b));
    Record(kUsedArea, area, sizeof area);
    const Rect r = ClipToUsedArea(asked, rows, columns);
    // Empty cells go as runs, and a text of the shared string table that
    // came before goes as its number: what the tool reads follows what the
    // workbook holds, not the size its used area claims.
    uint32_t emptyRun = 0;
    const auto flushEmpty = [&] {
        if (emptyRun > 0) {
            Record(kEmptyRun, &emptyRun, sizeof emptyRun);
            emptyRun = 0;
        }
    };
    std::unordered_map<const char *, uint32_t> shared;
    uint32_t values = 0;   // value records written so far
    // The tool stops reading (and ends this process) past its own bounds.
    for (int64_t row = r.top; row <= r.bottom; ++row) {
        for (int64_t column = r.left; column <= r.right; ++column) {
            FreeXL_CellValue value;
            if (row >= rows || column >= columns
                || freexl_get_cell_value(handle, static_cast<unsigned int>(row), static_cast<unsigned short>(column),
                                         &value) != FREEXL_OK) {
                ++emptyRun;
                continue;
            }
            switch (value.type) {
            case FREEXL_CELL_INT: {
                flushEmpty();
                const int32_t v = value.value.int_value;
                Record(kIntCell, &v, sizeof v);
                ++values;
                break;
            }
            case FREEXL_CELL_DOUBLE: {
                flushEmpty();
                const double v = value.value.double_value;
                Record(kDoubleCell, &v, sizeof v);
                ++values;
                break;
            }
            case FREEXL_CELL_SST_TEXT: {
                flushEmpty();
                const auto [at, first] = shared.try_emplace(value.value.text_value, values);
                if (first) {
                    Text(kTextCell, value.value.text_value);
                    ++values;
                } else {
                    Record(kSharedText, &at->second, sizeof at->second);
                }
                break;
            }
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                flushEmpty();
                Text(kTextCell, value.value.text_value);
                ++values;
                break;
            default:
                ++emptyRun;
                break;
            }
        }
    }
    flushEmpty();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    LimitSelf();
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    const bool names = argc == 3 && strcmp(argv[1], "names") == 0;
    const bool cells = argc == 8 && strcmp(argv[1], "cells") == 0;
    if (!names && !cells) {
        fputs("usage: dravin-xlsread names FILE | cells FILE SHEET TOP LEFT BOTTOM RIGHT\n", stderr);
        return 64;
    }
    Rect r;
    if (cells
        && !(Number(argv[4], &r.top) && Number(argv[5], &r.left)
             && Number(argv[6], &r.bottom) && Number(argv[7], &r.right) && r.top <= r.bottom && r.left <= r.right)) {
        fputs("dravin-xlsread: bad numbers\n", stderr);
        return 64;
    }
    const void *handle = nullptr;
    if (freexl_open(argv[2], &handle) != FREEXL_OK)
        return Refuse(NotAWorkbook);
    const int status = names ? Names(handle) : Cells(handle, argv[3], r);
    freexl_close(handle);
    if (status != 0)
        return status;
    Record(kEnd, nullptr, 0);
    return fflush(stdout) == 0 ? 0 : 1;
}
