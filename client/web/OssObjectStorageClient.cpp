/*
 * Stores objects by signed HTTP PUT and supplies the default client factory. The constructor
 * checks the endpoint and picks the URL style; both BeginPutObject overloads check the names, read
 * the content wholly into memory and meet in BeginPut, which signs and sends. A table behind a
 * lock keeps the sent operation alive until its completed handler has recorded the outcome in the
 * handle, taken the entry out and run the completion. EndPutObject turns the recorded outcome into
 * a return or a throw, so it needs that handler to have run first. ObjectStorageClients makes
 * clients through a replaceable factory with its own lock.
 */
#include "client/web/OssObjectStorageClient.h"

#include "client/web/ObjectStorageException.h"
#include "client/web/OssSignature.h"
#include "kiln/base/Clock.h"
#include "kiln/base/Exceptions.h"
#include "kiln/base/MainThread.h"
#include "kiln/engine/net/WebRequest.h"
#include "kiln/engine/net/WebRequestAsyncOperation.h"

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>

namespace ObjectStorage {

using KilnEngine::Networking::WebRequest;
using KilnEngine::Networking::WebRequestAsyncOperation;
using KilnEngine::Networking::WebRequestResult;

namespace {

// The handle of one put, shared by the caller and the completed handler. It starts unfinished, and
// Finish records the outcome, where a null error means the object was stored.
class OssPutResult final : public IPutObjectAsyncResult {
public:
    explicit OssPutResult(std::any state) : m_State(std::move(state)) {}

    const std::any& AsyncState() const override { return m_State; }
    bool IsCompleted() const override { return m_Completed.load(); }

    void Finish(std::exception_ptr error) {
        // The error is written before the flag, so a thread that sees IsCompleted return true also
        // sees the final error. Read Error only after that, as EndPutObject does.
        m_Error = std::move(error);
        m_Completed.store(true);
    }
    const std::exception_ptr& Error() const { return m_Error; }

private:
    std::any m_State;
    std::atomic<bool> m_Completed{false};
    std::exception_ptr m_Error;
};

// A put in flight: kept here until its answer came, since nobody else holds
// the request once BeginPutObject returned.
struct PendingPut {
    std::shared_ptr<WebRequestAsyncOperation> operation;
};

// Guards the table that Pending returns; hold it for any access.
std::mutex& PendingLock() {
    static std::mutex s_Lock;
    return s_Lock;
}

// Keyed by the entry's own address, so the completed handler can find its entry through a plain
// pointer without owning it.
std::unordered_map<PendingPut*, std::shared_ptr<PendingPut>>& Pending() {
    static std::unordered_map<PendingPut*, std::shared_ptr<PendingPut>> s_Pending;
    return s_Pending;
}

bool IsUnreservedPathByte(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
}

// The key in a URL path: every byte outside the unreserved set and '/' as %XX.
std::string EncodeKey(const std::string& key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned: a negative char would be undefined for isalnum and would index
    // outside kHex. Byte 0xC3 gives 0xC3 >> 4 = 12 and 0xC3 & 0x0F = 3, so "%C3"; a '%' in the key
    // itself becomes "%25".
    for (unsigned char c : key) {
        if (IsUnreservedPathByte(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// Letters, digits, '-' and '.' only, so a path, a user part or a second colon left in the endpoint
// makes it unusable.
bool IsHostCharacters(const std::string& host) {
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '-' && c != '.') return false;
    return host.front() != '.' && host.front() != '-' && host.back() != '.';
}

// True for exactly four dot-separated decimal parts of 0 to 255. "1.2.3" fails with three parts,
// and a trailing dot fails because the loop still visits the empty part after it.
bool IsIpv4(const std::string& host) {
    int parts = 0;
    size_t pos = 0;
    while (pos <= host.size()) {
        size_t dot = host.find('.', pos);
        if (dot == std::string::npos) dot = host.size();
        const std::string part = host.substr(pos, dot - pos);
        // The length and digit tests come before stoi, which therefore sees at most three digits
        // and can't throw.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        ++parts;
        pos = dot + 1;
    }
    return parts == 4;
}

// The text between two tags of the service's XML error, or empty.
std::string XmlValue(const std::string& xml, const std::string& tag) {
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    // A plain text search for the first such tag, without decoding entities. For tag Code in
    // "<Code>X</Code>", start is 0, the opening tag is 6 long and end is 7, so one character is
    // returned.
    const size_t start = xml.find(open);
    if (start == std::string::npos) return {};
    const size_t end = xml.find(close, start + open.size());
    if (end == std::string::npos) return {};
    return xml.substr(start + open.size(), end - start - open.size());
}

void CheckBucketAndKey(const std::string& bucketName, const std::string& key) {
    const bool bucketOk = bucketName.size() >= OssObjectStorageClient::kMinBucketName &&
                          bucketName.size() <= OssObjectStorageClient::kMaxBucketName &&
                          bucketName.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos &&
                          bucketName.front() != '-' && bucketName.back() != '-';
    if (!bucketOk) throw System::ArgumentException("OssObjectStorageClient: '" + bucketName + "' is not a bucket name");
    // ObjectUrl puts its own '/' before the key, so a key starting with one would give a double
    // slash. The empty test comes first because front() needs a character.
    if (key.empty() || key.size() > OssObjectStorageClient::kMaxObjectKey || key.front() == '/' || key.front() == '\\')
        throw System::ArgumentException("OssObjectStorageClient: '" + key + "' is not an object key");
}

} // namespace

OssObjectStorageClient::OssObjectStorageClient(std::string endpoint, std::string accessKeyId,
                                               std::string accessKeySecret, std::string securityToken)
    : m_AccessKeyId(std::move(accessKeyId)), m_AccessKeySecret(std::move(accessKeySecret)),
      m_SecurityToken(std::move(securityToken)) {
    std::string rest = endpoint;
    m_Scheme = "https";
    const size_t schemeEnd = rest.find("://");
    if (schemeEnd != std::string::npos) {
        m_Scheme = rest.substr(0, schemeEnd);
        // Lower case lets "HTTPS" pass the comparison below; an endpoint without a scheme keeps
        // https.
        for (char& c : m_Scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        rest = rest.substr(schemeEnd + 3);
    }
    // Must come before the port is split off, or "host:80/" would give the port "80/". Only one
    // slash is dropped; a second one makes the endpoint unusable.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string host = rest;
    std::string port;
    const size_t colon = rest.rfind(':');
    if (colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // An empty port is fine only when there was no colon, so "host:" is refused.
    const bool portOk = port.empty() ? colon == std::string::npos
                                     : port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
    if ((m_Scheme != "http" && m_Scheme != "https") || !IsHostCharacters(host) || !portOk)
        throw System::ArgumentException("OssObjectStorageClient: the endpoint '" + endpoint + "' is not usable");
    if (m_AccessKeyId.empty() || m_AccessKeySecret.empty())
        throw System::ArgumentException("OssObjectStorageClient: the access key id and secret must not be empty");
    m_Host = port.empty() ? host : host + ":" + port;
    // Tested on the host without its port, which would make both tests fail. A bucket name can't
    // be put in front of an IP address as a subdomain, so it goes into the path there.
    m_PathStyle = IsIpv4(host) || host == "localhost";
}

// For bucket pics, host store and key "a b.png", path style ends in store/pics/a%20b.png and the
// other style in pics.store/a%20b.png.
std::string OssObjectStorageClient::ObjectUrl(const std::string& bucketName, const std::string& key) const {
    if (m_PathStyle) return m_Scheme + "://" + m_Host + "/" + bucketName + "/" + EncodeKey(key);
    return m_Scheme + "://" + bucketName + "." + m_Host + "/" + EncodeKey(key);
}

std::shared_ptr<IPutObjectAsyncResult> OssObjectStorageClient::BeginPutObject(const std::string& bucketName,
                                                                              const std::string& key,
                                                                              const std::string& localFilePath,
                                                                              PutObjectCompletion completion,
                                                                              std::any state) {
    CheckBucketAndKey(bucketName, key);
    std::error_code ec;
    // The error_code overload returns false instead of throwing, so a missing file and a directory
    // both end in this exception.
    if (!std::filesystem::is_regular_file(localFilePath, ec))
        throw System::FileNotFoundException("OssObjectStorageClient: no file at '" + localFilePath + "'");
    std::ifstream in(localFilePath, std::ios::binary);
    std::vector<uint8_t> body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that fails to open reads as an empty body, so without the is_open test an empty
    // object would be stored. A file that is really empty passes.
    if (!in.is_open() || in.bad())
        throw System::IOException("OssObjectStorageClient: '" + localFilePath + "' can't be read");
    return BeginPut(bucketName, key, std::move(body), std::move(completion), std::move(state));
}

std::shared_ptr<IPutObjectAsyncResult> OssObjectStorageClient::BeginPutObject(const std::string& bucketName,
                                                                              const std::string& key,
                                                                              std::shared_ptr<std::istream> content,
                                                                              PutObjectCompletion completion,
                                                                              std::any state) {
    CheckBucketAndKey(bucketName, key);
    if (!content) throw System::ArgumentNullException("OssObjectStorageClient: the content stream is null");
    // Reads from the stream's current position to its end before returning, so the put doesn't
    // need the stream afterwards.
    std::vector<uint8_t> body((std::istreambuf_iterator<char>(*content)), std::istreambuf_iterator<char>());
    if (content->bad()) throw System::IOException("OssObjectStorageClient: the content stream can't be read");
    return BeginPut(bucketName, key, std::move(body), std::move(completion), std::move(state));
}

std::shared_ptr<IPutObjectAsyncResult> OssObjectStorageClient::BeginPut(const std::string& bucketName,
                                                                        const std::string& key,
                                                                        std::vector<uint8_t> body,
                                                                        PutObjectCompletion completion, std::any state) {
    KILN_ASSERT_MAIN_THREAD();
    // Read once and used for both the signature and the Date header; two clock readings could
    // differ, and the signature would not match the request.
    const std::string date = OssSignature::HttpDate(System::Clock::UtcNowMillis());
    // Has to be computed before the body is moved into the request below.
    const std::string md5 = OssSignature::ContentMd5(body);
    std::map<std::string, std::string> signedHeaders;
    if (!m_SecurityToken.empty()) signedHeaders[OssSignature::kSecurityTokenHeader] = m_SecurityToken;
    // The content type, MD5, date and token signed here must equal the headers sent below. The key
    // is signed as given, while the URL carries its encoded form.
    const std::string toSign =
        OssSignature::StringToSign(WebRequest::kMethodPut, md5, kContentType, date, signedHeaders, bucketName, key);

    auto request = WebRequest::Put(ObjectUrl(bucketName, key), std::move(body), kContentType);
    request->SetRequestHeader("Date", date);
    request->SetRequestHeader("Content-MD5", md5);
    for (const auto& [name, value] : signedHeaders) request->SetRequestHeader(name, value);
    request->SetRequestHeader("Authorization", OssSignature::Authorization(m_AccessKeyId, m_AccessKeySecret, toSign));

    auto result = std::make_shared<OssPutResult>(std::move(state));
    auto pending = std::make_shared<PendingPut>();
    pending->operation = request->SendWebRequest();
    {
        std::lock_guard<std::mutex> guard(PendingLock());
        Pending()[pending.get()] = pending;
    }
    const std::string what = bucketName + "/" + key;
    PendingPut* slot = pending.get();
    // The handler captures the plain slot pointer, not pending: pending owns the operation and the
    // operation owns this handler, so a shared pointer would form a cycle. The text in what is a
    // copy because bucketName and key are references that may be gone by then.
    pending->operation->AddCompletedHandler([result, completion, what, slot](KilnEngine::AsyncOperation& done) {
        const std::shared_ptr<WebRequest>& finished = static_cast<WebRequestAsyncOperation&>(done).webRequest();
        std::exception_ptr error;
        if (finished->result() != WebRequestResult::Success) {
            const std::string answer = finished->downloadHandler() ? finished->downloadHandler()->text() : std::string();
            const std::string code = XmlValue(answer, "Code");
            const std::string message = XmlValue(answer, "Message");
            std::string text = "OssObjectStorageClient: the put of '" + what + "' failed: " + finished->error();
            // Code "AccessDenied" with message "no" adds " (AccessDenied: no)"; without a code
            // nothing is added, even if there is a message.
            if (!code.empty()) text += " (" + code + (message.empty() ? "" : ": " + message) + ")";
            error = std::make_exception_ptr(ObjectStorageException(text, finished->responseCode(), code));
        }
        // Has to precede the completion, which calls EndPutObject, and that throws for a handle
        // not yet finished.
        result->Finish(error);
        // Released after the completion ran: this handler lives in the operation.
        std::shared_ptr<PendingPut> keep;
        {
            std::lock_guard<std::mutex> guard(PendingLock());
            auto it = Pending().find(slot);
            // The entry is missing when ResetForTests has emptied the table; the completion still
            // runs.
            if (it != Pending().end()) {
                keep = std::move(it->second);
                Pending().erase(it);
            }
        }
        // Called with the lock released, so the completion may begin another put or call
        // PendingCount, which both take the lock.
        if (completion) completion(result);
    });
    return result;
}

void OssObjectStorageClient::EndPutObject(const std::shared_ptr<IPutObjectAsyncResult>& result) {
    // The cast also gives null for a null handle, which therefore ends in the same exception.
    auto* own = dynamic_cast<OssPutResult*>(result.get());
    if (!own) throw System::ArgumentException("OssObjectStorageClient.EndPutObject: not a handle of this client");
    if (!own->IsCompleted())
        throw System::InvalidOperationException("OssObjectStorageClient.EndPutObject: the put has not finished");
    // The error stays in the handle, so a second call throws it again.
    if (own->Error()) std::rethrow_exception(own->Error());
}

size_t OssObjectStorageClient::PendingCount() {
    std::lock_guard<std::mutex> guard(PendingLock());
    return Pending().size();
}

void OssObjectStorageClient::ResetForTests() {
    // Declared outside the locked block so that the operations are destroyed after the lock is
    // released; code run by their destruction may then take it.
    std::unordered_map<PendingPut*, std::shared_ptr<PendingPut>> dropped;
    {
        std::lock_guard<std::mutex> guard(PendingLock());
        dropped.swap(Pending());
    }
}

// ---- the factory seam ----

namespace {

class SignedClientFactory final : public IObjectStorageClientFactory {
public:
    std::shared_ptr<IObjectStorageClient> Create(const std::string& endpoint, const std::string& accessKeyId,
                                                 const std::string& accessKeySecret,
                                                 const std::string& securityToken) override {
        // The constructor's ArgumentException for a bad endpoint or empty keys passes through to
        // the caller of ObjectStorageClients::Create.
        return std::make_shared<OssObjectStorageClient>(endpoint, accessKeyId, accessKeySecret, securityToken);
    }
};

std::mutex& FactoryLock() {
    static std::mutex s_Lock;
    return s_Lock;
}

std::shared_ptr<IObjectStorageClientFactory>& Factory() {
    static std::shared_ptr<IObjectStorageClientFactory> s_Factory = std::make_shared<SignedClientFactory>();
    return s_Factory;
}

} // namespace

std::shared_ptr<IObjectStorageClient> ObjectStorageClients::Create(const std::string& endpoint,
                                                                   const std::string& accessKeyId,
                                                                   const std::string& accessKeySecret,
                                                                   const std::string& securityToken) {
    // The copy keeps the factory alive if SetFactory replaces it meanwhile, and lets Create run
    // without the lock, so a slow factory blocks nobody and one that calls SetFactory doesn't
    // deadlock.
    std::shared_ptr<IObjectStorageClientFactory> factory;
    {
        std::lock_guard<std::mutex> guard(FactoryLock());
        factory = Factory();
    }
    return factory->Create(endpoint, accessKeyId, accessKeySecret, securityToken);
}

void ObjectStorageClients::SetFactory(std::shared_ptr<IObjectStorageClientFactory> factory) {
    std::lock_guard<std::mutex> guard(FactoryLock());
    // Affects later Create calls only; clients already made carry on unchanged.
    Factory() = factory ? std::move(factory) : std::make_shared<SignedClientFactory>();
}

void ObjectStorageClients::Reset() {
    SetFactory(nullptr);
}

} // namespace ObjectStorage
