#include "common/random_integer.h"

#include "common/additive_generator.h"
#include "common/console/generator.h"

std::int16_t ENTIERAUHASARD(std::int16_t lower, std::int16_t upper) {
    const std::int32_t n = static_cast<std::int32_t>(upper) - lower + 1;
    return static_cast<std::int16_t>(lower + randomBelow(n));
}

int entierAuHasard(int lower, int upper) { return scaleDraw(additiveDraw(), lower, upper); }

// En double précision, le plus grand tirage reste inférieur à 1 une fois divisé
// par 2^31 ; en simple précision il s'arrondirait à 1 et donnerait upper + 1.
// La largeur est formée en double, où elle est exacte jusqu'à 2^32 : en int
// elle déborderait pour les intervalles de plus de 2^31 - 1 valeurs. Le
// décalage y (0 <= y < largeur) est tronqué avant d'ajouter lower, sur 64 bits
// puisqu'il peut dépasser le domaine des int : tronquer lower + y vers zéro
// arrondirait, pour un intervalle négatif, les plus grands tirages vers le haut
// jusqu'à upper + 1, et ne donnerait lower que pour r = 0. Pour lower >= 0, les
// deux façons s'accordent.
int scaleDraw(int r, int lower, int upper) {
    const double x = r / 2147483648.0;
    const double width = static_cast<double>(upper) - lower + 1;
    const double y = x * width;
    return static_cast<int>(lower + static_cast<long long>(y));
}
