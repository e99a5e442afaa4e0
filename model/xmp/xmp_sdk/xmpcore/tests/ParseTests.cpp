#include "model/xmp/xmp_sdk/xmpcore/tests/PacketTestSupport.h"

#include <gtest/gtest.h>

using namespace xmptest;

namespace {

class Parse_ : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        XMPMeta::RegisterNamespace("http://ns.example.com/test/", "ns", nullptr, nullptr);
    }
};

TEST_F(Parse_, Smoke)
{
    XMPMeta meta;
    std::vector<Notice> notices;
    Listen(meta, &notices);
    Parse(meta, Packet("<rdf:Description rdf:about='' dc:format='image/png' ns:a='1'>"
                       "<dc:title><rdf:Alt><rdf:li xml:lang='en'>T</rdf:li><rdf:li xml:lang='x-default'>D</rdf:li>"
                       "</rdf:Alt></dc:title><ns:s rdf:parseType='Resource'><ns:f>v</ns:f></ns:s>"
                       "<ns:q rdf:parseType='Resource'><rdf:value>qv</rdf:value><ns:k>kk</ns:k></ns:q>"
                       "</rdf:Description>"));
    std::cout << Dump(meta);
    for (auto& n : notices)
        std::cout << n.id << " " << n.message << "\n";
    for (XMP_OptionBits o : {0u, 0x40u, 0x80u})
        std::cout << Serialize(meta, o | 0x10);
}

} // namespace
