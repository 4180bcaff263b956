/*
 * Holds the process's one archive fetch in a slot made on first use and never left null, because
 * Set replaces null with a fetch that fails each request.
 */
#include "foundation/seams/ArchiveFetch.h"

namespace Foundation::Seams {

namespace {

class UnavailableArchiveFetch final : public IArchiveFetch {
public:
    void Get(const std::string&, const ArchiveFetchOptions&, const BytesCallback& callback) override {
        // Runs before Get returns, so the caller's state must be ready for its callback before it
        // makes the request.
        if (callback) callback.Invoke(ArchiveFetch::kNotAvailableError, {});
    }
    void DownloadFile(const std::string&, const std::string&, const ArchiveFetchOptions&,
                      const FileCallback& callback) override {
        if (callback) callback.Invoke(ArchiveFetch::kNotAvailableError);
    }
};

std::shared_ptr<IArchiveFetch>& Fetch() {
    static std::shared_ptr<IArchiveFetch> s_Fetch = std::make_shared<UnavailableArchiveFetch>();
    return s_Fetch;
}

} // namespace

std::shared_ptr<IArchiveFetch> ArchiveFetch::Current() {
    return Fetch();
}

void ArchiveFetch::Set(std::shared_ptr<IArchiveFetch> fetch) {
    Fetch() = fetch ? std::move(fetch) : std::make_shared<UnavailableArchiveFetch>();
}

void ArchiveFetch::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
