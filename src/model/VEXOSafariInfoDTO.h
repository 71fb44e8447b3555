#pragma once

// One VIP discount rule of the price reply: it holds for min <= months < max
// and multiplies the price by `discount` (0.9 for 10 % off). `basePrice` is
// the yuan per month of the reply it came with.
class VEXOSafariInfoDTO {
public:
    VEXOSafariInfoDTO() = default;

    int basePrice() const { return m_basePrice; }
    void setBasePrice(int basePrice) { m_basePrice = basePrice; }
    int max() const { return m_max; }
    void setMax(int max) { m_max = max; }
    int min() const { return m_min; }
    void setMin(int min) { m_min = min; }
    float discount() const { return m_discount; }
    void setDiscount(float discount) { m_discount = discount; }

    bool operator==(const VEXOSafariInfoDTO&) const = default;

private:
    int m_basePrice = 0;
    int m_max = 0;
    int m_min = 0;
    float m_discount = 0;
};
