"""Multinomial logistic regression over word counts, for make_close_words.py: weights a word
per language and a bias per language, so that their sum over a text's words ranks the
languages as the identifier ranks them (LanguageIdentifier's byLearnedWords).

Needs numpy and scipy (Debian's python3-numpy and python3-scipy); only remaking the table does.
"""
from collections import Counter

import numpy as np
import scipy.sparse as sparse
from scipy.optimize import minimize


def word_counts(texts, index, words):
    """Sparse counts of index's words in each text (rows) as words() splits them."""
    rows, columns, values = [], [], []
    for row, text in enumerate(texts):
        for word, count in Counter(w for w in words(text) if w in index).items():
            rows.append(row)
            columns.append(index[word])
            values.append(count)
    return sparse.csr_matrix((values, (rows, columns)), shape=(len(texts), len(index)),
                             dtype=np.float64)


def train(texts_by_language, vocabulary, words, l2, iterations):
    """Weights (one row a word of vocabulary, one column a language) and biases, both centred
    on zero across the languages. Each language weighs the same in the loss however many
    messages it has (Bosnian has a third of Croatian's), and messages with none of the words
    are left out. L-BFGS stops after iterations: fitting further overfits the short
    messages the table learns from."""
    index = {word: i for i, word in enumerate(vocabulary)}
    texts = [t for language in texts_by_language for t in language]
    labels = np.array([k for k, language in enumerate(texts_by_language) for _ in language])
    counts = word_counts(texts, index, words)
    kept = np.asarray(counts.sum(1)).ravel() > 0
    counts, labels = counts[kept], labels[kept]
    n, size = counts.shape
    k = len(texts_by_language)
    weight = (n / (k * np.bincount(labels, minlength=k)))[labels]
    weight /= weight.sum()
    onehot = np.zeros((n, k))
    onehot[np.arange(n), labels] = 1
    transposed = counts.T.tocsr()

    def loss(theta):
        weights, bias = theta[:size * k].reshape(size, k), theta[size * k:]
        logits = counts @ weights + bias
        logits -= logits.max(1, keepdims=True)
        log_p = logits - np.log(np.exp(logits).sum(1, keepdims=True))
        value = -(weight * log_p[np.arange(n), labels]).sum() + l2 / 2 * (weights ** 2).sum()
        gradient = (np.exp(log_p) - onehot) * weight[:, None]
        return value, np.concatenate([(transposed @ gradient + l2 * weights).ravel(),
                                      gradient.sum(0)])

    result = minimize(loss, np.zeros(size * k + k), jac=True, method="L-BFGS-B",
                      options={"maxiter": iterations})
    weights, bias = result.x[:size * k].reshape(size, k), result.x[size * k:]
    return weights - weights.mean(1, keepdims=True), bias - bias.mean()
