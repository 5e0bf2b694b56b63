// The hidapi functions the HID wrapper uses, over the process-wide simulated
// bus, with the hidraw back-end's semantics.
#include "simulatedbus.h"

#include <hidapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

// Completes the type that hidapi.h only declares. It holds just the bus's id, so the state of an
// open device stays in the bus; id 0 stands for a failed open.
struct hid_device_
{
    SimulatedBus::HandleId id = 0;
};

namespace {

// Returns calloc memory because hid_free_enumeration() releases it with free(). The extra element
// stays zero and ends the string. Null when memory runs out.
wchar_t *copyWide(const QString &text)
{
    const std::wstring wide = text.toStdWString();
    auto *out = static_cast<wchar_t *>(std::calloc(wide.size() + 1, sizeof(wchar_t)));
    if (out)
        std::wmemcpy(out, wide.c_str(), wide.size());
    return out;
}

// hid_error() hands out a pointer into this text, so the pointer holds only until the same thread
// calls hid_open_path() again.
std::wstring &lastOpenError()
{
    thread_local std::wstring text;
    return text;
}

// Encodes as UTF-8, which hid_open_path() decodes again, so an enumerated path can be passed
// straight back to it.
char *copyText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    auto *out = static_cast<char *>(std::calloc(static_cast<size_t>(bytes.size()) + 1, 1));
    if (out)
        std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
    return out;
}

} // namespace

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    return SimulatedBus::instance().hidInitFails() ? -1 : 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    return 0;
}

struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                 unsigned short product_id)
{
    hid_device_info *first = nullptr;
    // Points at the link to fill next: first `first`, then the `next` member of the newest entry.
    // The list thus keeps the bus's order and needs no special case for its first entry.
    hid_device_info **next = &first;
    for (const SimulatedDevice &d : SimulatedBus::instance().devices()) {
        // An id of 0 matches any device; with both ids given, both must match.
        if ((vendor_id != 0 && d.vendorId != vendor_id) || (product_id != 0 && d.productId != product_id))
            continue;
        auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
        // Out of memory ends the list early. What is linked so far stays usable, since calloc left
        // the last `next` null.
        if (!info)
            break;
        info->path = copyText(d.path);
        info->vendor_id = d.vendorId;
        info->product_id = d.productId;
        info->serial_number = copyWide(QString());
        info->manufacturer_string = copyWide(QStringLiteral("Veltrix"));
        info->product_string = copyWide(d.productString);
        info->interface_number = d.interfaceNumber;
        info->bus_type = HID_API_BUS_USB;
        *next = info;
        next = &info->next;
    }
    return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs) {
        // Taken before the entry is freed, as devs->next cannot be read afterwards.
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *path)
{
    // A successful open must not leave the text of an earlier failure for hid_error().
    lastOpenError().clear();
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    int error = 0;
    const SimulatedBus::HandleId id = SimulatedBus::instance().open(QString::fromUtf8(path), &error);
    if (id == 0) {
        // As the hidraw back-end words it, and leaves errno.
        lastOpenError() = QStringLiteral("Failed to open a device with path '%1': %2")
                              .arg(QString::fromUtf8(path), QString::fromLocal8Bit(std::strerror(error)))
                              .toStdWString();
        // Set last, because the string work above may itself change errno.
        errno = error;
        return nullptr;
    }
    auto *dev = new hid_device_;
    dev->id = id;
    return dev;
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev, int nonblock)
{
    if (!dev)
        return -1;
    SimulatedBus::instance().setNonBlocking(dev->id, nonblock != 0);
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    if (!dev)
        return -1;
    return SimulatedBus::instance().write(dev->id, data, length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev, unsigned char *data, size_t length,
                                                 int milliseconds)
{
    if (!dev)
        return -1;
    return SimulatedBus::instance().read(dev->id, data, length, milliseconds);
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    if (!dev)
        return;
    SimulatedBus::instance().close(dev->id);
    delete dev;
}

// Only hid_open_path's failure is worded; per thread, so the scan thread and
// the workers never read each other's.
HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *dev)
{
    // Any non-null device gets "Success", even after a failed read or write on it.
    if (dev || lastOpenError().empty())
        return L"Success";
    return lastOpenError().c_str();
}

} // extern "C"
