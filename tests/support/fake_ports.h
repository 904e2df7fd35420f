// A fake sysfs, /dev and /proc tree in a temporary folder, shaped as Linux
// shows USB serial adapters, built-in ports and the programs holding them.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/port_listing.h"

namespace tovan::test {

class FakePorts {
public:
    FakePorts()
    {
        root_ = std::filesystem::temp_directory_path() /
                ("tovan-fake-ports-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
        std::filesystem::create_directories(root_ / "sys" / "class" / "tty");
        std::filesystem::create_directories(root_ / "dev" / "serial" / "by-id");
        std::filesystem::create_directories(root_ / "proc");
    }
    ~FakePorts() { std::filesystem::remove_all(root_); }

    DiscoveryRoots roots() const
    {
        return {(root_ / "sys").string(), (root_ / "dev").string(), (root_ / "proc").string()};
    }

    // A USB adapter on bus port `bus_port` with its tty `name`. The device
    // node is a symlink to `node` when given, else an empty file.
    void add_usb(const std::string& name, const std::string& vid, const std::string& pid,
                 const std::string& serial, const std::string& driver, const std::string& bus_port,
                 const std::string& node = {})
    {
        const auto usb = root_ / "sys" / "devices" / "pci0000:00" / "usb1" / bus_port;
        const auto port_dir = usb / (bus_port + ":1.0") / name;
        std::filesystem::create_directories(port_dir);
        write(usb / "idVendor", vid);
        write(usb / "idProduct", pid);
        write(usb / "manufacturer", "FTDI");
        write(usb / "product", "FT232R USB UART");
        if (!serial.empty())
            write(usb / "serial", serial);
        add_tty(name, port_dir, driver, node);
        std::filesystem::create_symlink("../../" + name,
                                        root_ / "dev" / "serial" / "by-id" / ("usb-FTDI-" + serial + "-if00-port0"));
    }

    // Takes out the adapter add_usb() put on bus port `bus_port`: its node
    // goes first, as when a cable is pulled, then its sysfs entries and link.
    void remove_usb(const std::string& name, const std::string& serial, const std::string& bus_port)
    {
        std::filesystem::remove(root_ / "dev" / name);
        std::filesystem::remove(root_ / "dev" / "serial" / "by-id" / ("usb-FTDI-" + serial + "-if00-port0"));
        std::filesystem::remove_all(root_ / "sys" / "class" / "tty" / name);
        std::filesystem::remove_all(root_ / "sys" / "devices" / "pci0000:00" / "usb1" / bus_port);
    }

    // A port without USB behind it, e.g. a built-in UART.
    void add_plain(const std::string& name, const std::string& driver)
    {
        const auto dir = root_ / "sys" / "devices" / "pnp0" / ("00:0" + name.substr(name.size() - 1));
        std::filesystem::create_directories(dir);
        add_tty(name, dir, driver, {});
    }

    // A terminal with no hardware behind it.
    void add_virtual(const std::string& name)
    {
        std::filesystem::create_directories(root_ / "sys" / "class" / "tty" / name);
    }

    // Process `pid` named `command` holds the device node of `name`.
    void hold(int pid, const std::string& command, const std::string& name)
    {
        const auto proc = root_ / "proc" / std::to_string(pid);
        std::filesystem::create_directories(proc / "fd");
        write(proc / "comm", command);
        std::filesystem::create_symlink(root_ / "dev" / name, proc / "fd" / "3");
        std::filesystem::create_symlink("/nonexistent/log", proc / "fd" / "4");
    }

    // Process `pid` ends, or lets go of everything it held.
    void release(int pid) { std::filesystem::remove_all(root_ / "proc" / std::to_string(pid)); }

    std::string dev(const std::string& name) const { return (root_ / "dev" / name).string(); }

private:
    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::ofstream(file) << text << "\n";
    }

    void add_tty(const std::string& name, const std::filesystem::path& device, const std::string& driver,
                 const std::string& node)
    {
        const auto drivers = root_ / "sys" / "bus" / "drivers" / driver;
        std::filesystem::create_directories(drivers);
        std::filesystem::create_symlink(drivers, device / "driver");
        const auto tty = root_ / "sys" / "class" / "tty" / name;
        std::filesystem::create_directories(tty);
        std::filesystem::create_directory_symlink(device, tty / "device");
        if (node.empty())
            std::ofstream(root_ / "dev" / name).flush();
        else
            std::filesystem::create_symlink(node, root_ / "dev" / name);
    }

    static inline int count_ = 0;
    std::filesystem::path root_;
};

}  // namespace tovan::test
